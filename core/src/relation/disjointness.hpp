// Disjointness of two nodes: `quick_disjoint` reads kind classes and
// literal sets only (no budget spent); `provably_disjoint` also decides the
// emptiness of their meet. True means no value belongs to both.
#pragma once

#include "relation/context.hpp"

namespace tarnwick::relation {

bool quick_disjoint(const ir::Node& a, const ir::Node& b, const RelationContext& context);
bool provably_disjoint(const ir::Node& a, const ir::Node& b, const RelationContext& context);

}  // namespace tarnwick::relation
