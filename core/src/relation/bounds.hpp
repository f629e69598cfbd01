// The numeric and length bounds a list of refinements imposes together: the
// greatest lower bound, the least upper bound (compared through the Oracle)
// and the length window. Emptiness reads them to find refinements that
// cannot hold together.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "relation/context.hpp"

namespace tarnwick::relation {

struct Bound {
  ir::PoolIndex value = 0;
  bool strict = false;
};

struct CombinedBounds {
  std::optional<Bound> lower;
  std::optional<Bound> upper;
  std::optional<uint64_t> min_length;  // the largest MinLen
  std::optional<uint64_t> max_length;  // the smallest MaxLen
};

CombinedBounds combine_bounds(const std::vector<ir::Constraint>& constraints, const RelationContext& context);

// Empty when the bounds cannot hold together: the length window is inverted,
// the lower bound exceeds the upper (or meets it with a strict side), or, on
// integer values, no integer lies between them. Undecided otherwise.
// `bound_order` receives the comparison of lower against upper when both exist.
Relation bounds_emptiness(const CombinedBounds& bounds, bool integral, const RelationContext& context,
                          Order* bound_order = nullptr);

// Every constraint of the node's Refined chain, outermost first.
void collect_constraints(const ir::Node& node, std::vector<ir::Constraint>& out);

}  // namespace tarnwick::relation
