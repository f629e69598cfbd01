// Simplification: a term rewritten bottom-up into negation-normal form
// (complements only directly above nodes that are not unions, intersections
// or complements), its joins and meets decided by `decide_join` and
// `decide_meet`, and its refinement chains flattened into one sorted list of
// distinct constraints. The set denoted is unchanged.
#pragma once

#include "ir/rewrite.hpp"

namespace tarnwick::ir {

// The simplified node, or std::nullopt when nothing changed.
Rewritten simplify_node(const Node& node);

}  // namespace tarnwick::ir
