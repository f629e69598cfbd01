// `decide_inclusion`: whether every value of `sub` is a value of `sup`,
// structurally — both terms walked together case by case over node kinds,
// the Oracle asked about classes and constants, recursion handled by a
// coinductive assumption stack, all under the query's budget.
#pragma once

#include "relation/context.hpp"

namespace tarnwick::relation {

Relation decide_inclusion(const ir::Node& sub, const ir::Node& sup, const RelationContext& context,
                          AssumptionStack& assumptions);

}  // namespace tarnwick::relation
