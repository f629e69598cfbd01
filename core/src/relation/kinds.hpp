// Coarse readings of a node that answer common questions without recursion
// into the Oracle: the region mask (which of seven value regions a node
// covers, and whether it covers them exactly), the builtin kind class of a
// node's values, and literal sets.
#pragma once

#include <cstdint>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::relation {

// Bits: 0 None, 1 bool, 2 int that is not bool, 3 float, 4 str, 5 bytes,
// 6 every other value.
inline constexpr uint8_t kEveryRegion = 0x7f;

struct RegionMask {
  bool exact = false;  // the node denotes exactly the union of these regions
  uint8_t bits = 0;
};

RegionMask region_mask(const ir::Node& node);

inline bool covers_everything(const ir::Node& node) {
  RegionMask mask = region_mask(node);
  return mask.exact && mask.bits == kEveryRegion;
}

enum class KindClass : uint8_t {
  None = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  Str = 4,
  Bytes = 5,
  List = 6,
  Tuple = 7,
  Set = 8,
  FrozenSet = 9,
  Dict = 10,
  Unknown = 255,
};

// The regions a value of the class can never be in.
uint8_t complement_mask(KindClass kind);

// The node under its chain of Refined wrappers.
const ir::Node& refined_base(const ir::Node& node);

// The kind class of a node's values through Refined wrappers, without the
// Oracle: a Literal reads as Unknown here (see `kind_class` in context.hpp).
KindClass structural_kind_class(const ir::Node& node);

// Whether some Refined wrapper in the node's chain carries a MinLen above 0.
bool requires_nonempty(const ir::Node& node);

// A Literal, or a Union of Literals with strictly increasing pool indices:
// fills `indices` in that order.
bool literal_set(const ir::Node& node, std::vector<ir::PoolIndex>& indices);
// A Literal, or a Union of Literals in any order.
bool literal_list(const ir::Node& node, std::vector<ir::PoolIndex>& indices);

}  // namespace tarnwick::relation
