// The descriptor stage of a relation query, run when the structural stage
// cannot decide: describe the sub side over its set and the sup side under
// it, and decide whether sub meet (complement of sup) is empty. Also the
// emptiness fallback of `is_empty`. Answers are sound: Subset (or empty) only
// when proved, NotSubset only when a witness is certain; when recursion was
// cut off during the build the stage can prove but never refute.
#pragma once

#include <span>

#include "descr/describer.hpp"
#include "ir/node.hpp"

namespace tarnwick::descr {

// Numbered as the relation answers: Subset 0, NotSubset 1, Undecided 2.
enum class StageAnswer : uint8_t { Subset = 0, NotSubset = 1, Undecided = 2 };

StageAnswer descriptor_stage(const ir::Node& sub, const ir::Node& sup, Describer& describer,
                             std::span<const ir::Node> definitions);

// Whether the node's Descriptor (built over its set) is proved empty; false
// when the build fails or emptiness is not certain.
bool descriptor_proves_empty(const ir::Node& node, Describer& describer, std::span<const ir::Node> definitions);

}  // namespace tarnwick::descr
