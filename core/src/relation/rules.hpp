// The structural rules of the inclusion decision, one per pair of node
// shapes, shared between the files that implement them. Each answers for its
// pair; `decide_inclusion` turns a NotSubset into the witness step and an
// Undecided into the fallback step.
#pragma once

#include <span>
#include <vector>

#include "relation/context.hpp"

namespace tarnwick::relation::rules {

using ir::Node;

struct Step {
  const RelationContext& context;
  AssumptionStack& assumptions;
  Relation decide(const Node& sub, const Node& sup) const;
};

Relation union_rule(const Node& sub, const Node& sup, const Step& step);
Relation intersection_rule(const Node& sub, const Node& sup, const Step& step);
Relation sequence_rule(const Node& sub, const Node& sup, const Step& step);
Relation record_rule(const Node& sub, const Node& sup, const Step& step);
Relation attribute_rule(const Node& sub, const Node& sup, const Step& step);
Relation refinement_rule(const Node& sub, const Node& sup, const Step& step);
Relation leaf_comparison(const Node& sub, const Node& sup, const Step& step);
Relation sub_back_edge_rule(const Node& sub, const Node& sup, const Step& step);
Relation sup_back_edge_rule(const Node& sub, const Node& sup, const Step& step);

// Whether the product of `items` lies within the union of `shapes` (each a
// list of the same arity).
Relation tuple_cover(std::vector<Node> items, std::span<const std::span<const Node>> shapes, const Step& step);

}  // namespace tarnwick::relation::rules
