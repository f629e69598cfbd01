// Combining refinements: greatest lower bound, least upper bound, length window.
#include "relation/bounds.hpp"

namespace tarnwick::relation {

using ir::ConstraintKind;

namespace {

// Keeps the tighter of two lower (or upper) bounds; an unknown comparison
// keeps the bound found first.
void tighten(std::optional<Bound>& kept, Bound candidate, bool lower, const RelationContext& context) {
  // The first bound seen on a side is kept as it is; a later one replaces it only when the Oracle
  // orders the two.
  if (!kept) {
    kept = candidate;
    return;
  }
  Order order = context.oracle->compare_constants(candidate.value, kept->value);
  // A lower bound is tighter when greater and an upper bound when less: kept ≥ 3 with candidate >
  // 5 compares Greater, so > 5 is kept. An Unknown or looser order leaves the kept bound.
  Order tighter = lower ? Order::Greater : Order::Less;
  if (order == tighter) {
    kept = candidate;
  } else if (order == Order::Equal) {
    // Equal values keep the stricter form: ≥ 3 and > 3 give > 3.
    kept->strict = kept->strict || candidate.strict;
  }
}

}  // namespace

void collect_constraints(const ir::Node& node, std::vector<ir::Constraint>& out) {
  // Walks down the Refined wrappers to the first other kind, appending each level's constraints.
  for (const ir::Node* current = &node; current->kind() == ir::NodeKind::Refined; current = &current->base())
    for (const ir::Constraint& c : current->constraints()) out.push_back(c);
}

CombinedBounds combine_bounds(const std::vector<ir::Constraint>& constraints, const RelationContext& context) {
  CombinedBounds bounds;
  for (const ir::Constraint& c : constraints) {
    switch (c.kind) {
      case ConstraintKind::Ge:
      case ConstraintKind::Gt:
        tighten(bounds.lower, Bound{c.value, c.kind == ConstraintKind::Gt}, true, context);
        break;
      case ConstraintKind::Le:
      case ConstraintKind::Lt:
        tighten(bounds.upper, Bound{c.value, c.kind == ConstraintKind::Lt}, false, context);
        break;
      case ConstraintKind::MinLen:
        // Length values are compared directly, not through the Oracle. Constraint kinds other than
        // these six are ignored.
        if (!bounds.min_length || c.value > *bounds.min_length) bounds.min_length = c.value;
        break;
      case ConstraintKind::MaxLen:
        if (!bounds.max_length || c.value < *bounds.max_length) bounds.max_length = c.value;
        break;
      default:
        break;
    }
  }
  return bounds;
}

Relation bounds_emptiness(const CombinedBounds& bounds, bool integral, const RelationContext& context,
                          Order* bound_order) {
  // A Subset answer means empty here: MinLen 5 with MaxLen 3 admits no length.
  if (bounds.min_length && bounds.max_length && *bounds.min_length > *bounds.max_length) return Relation::Subset;
  if (!bounds.lower || !bounds.upper) return Relation::Undecided;
  Order order = context.oracle->compare_constants(bounds.lower->value, bounds.upper->value);
  // Written before any verdict, so the caller sees Greater even when this returns empty.
  if (bound_order) *bound_order = order;
  if (order == Order::Greater) return Relation::Subset;
  // With equal values, [3, 3] may hold a value, but a strict side, as in (3, 3], leaves none.
  if (order == Order::Equal) return bounds.lower->strict || bounds.upper->strict ? Relation::Subset : Relation::Undecided;
  // Only for integer values: > 2 and < 3 leave a gap with no integer in it.
  if (integral && context.oracle->no_integer_between(bounds.lower->value, bounds.lower->strict, bounds.upper->value,
                                                     bounds.upper->strict) == Answer::Yes)
    return Relation::Subset;
  return Relation::Undecided;
}

}  // namespace tarnwick::relation
