// The second stage of a relation query, run only when the structural stage
// answers Undecided for the two roots: the descriptor stage translates both
// sides into set descriptors and decides their difference.
#pragma once

#include "relation/context.hpp"

namespace tarnwick::relation {

// Inclusion of `sub` in `sup` on descriptors.
Relation second_stage_inclusion(const ir::Node& sub, const ir::Node& sup, const RelationContext& context);
// Emptiness of `node` on descriptors (Subset: empty).
Relation second_stage_emptiness(const ir::Node& node, const RelationContext& context);

}  // namespace tarnwick::relation
