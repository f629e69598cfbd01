// `decide_emptiness`: whether a node denotes the empty set. Subset means
// empty (proved), NotSubset inhabited (a value is known to exist, assuming
// only that a nominal class holds an instance), Undecided neither.
//
// Alongside the verdict every step reports whether the node denotes exactly
// a union of whole value regions, and which: unions, intersections and
// complements of scalar kinds are then decided by their masks alone.
#pragma once

#include <vector>

#include "relation/context.hpp"

namespace tarnwick::relation {

struct Emptiness {
  Relation verdict = Relation::Undecided;
  bool exact = false;
  uint8_t mask = 0;  // meaningful when exact
};

// The definitions whose emptiness is being decided on the current path.
using UnfoldingStack = std::vector<ir::DefinitionIndex>;

Emptiness decide_emptiness(const ir::Node& node, const RelationContext& context, UnfoldingStack& unfolding);

// The verdict with a fresh unfolding stack.
inline Relation emptiness_of(const ir::Node& node, const RelationContext& context) {
  UnfoldingStack unfolding;
  return decide_emptiness(node, context, unfolding).verdict;
}

}  // namespace tarnwick::relation
