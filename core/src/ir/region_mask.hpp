// The region mask of a node: which of seven coarse value regions it covers,
// and whether it denotes exactly the union of those whole regions. Unions,
// intersections and complements of scalar kinds are read from it without
// asking anything about constants or classes.
#pragma once

#include <cstdint>

#include "ir/node.hpp"

namespace tarnwick::ir {

// Bits: 0 None, 1 bool, 2 int that is not bool, 3 float, 4 str, 5 bytes,
// 6 every other value.
inline constexpr uint8_t kEveryRegion = 0x7f;

struct RegionMask {
  bool exact = false;  // the node denotes exactly the union of these regions
  uint8_t bits = 0;
};

RegionMask region_mask(const Node& node);

}  // namespace tarnwick::ir
