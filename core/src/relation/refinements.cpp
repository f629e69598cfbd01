// Refinement against refinement: the bases included, and every constraint
// of the wider side implied by a single constraint of the narrower one.
// Bounds imply bounds through the Oracle's ordering of constants; a pattern
// implies only itself, a predicate itself or what the Oracle says it implies.
#include <vector>

#include "relation/bounds.hpp"
#include "relation/rules.hpp"

namespace tarnwick::relation::rules {

using ir::Constraint;
using ir::ConstraintKind;

namespace {

bool same_constraint(const Constraint& a, const Constraint& b) {
  return a.kind == b.kind && a.value == b.value && ir::view(a.pattern) == ir::view(b.pattern);
}

bool at_least(Order order) { return order == Order::Greater || order == Order::Equal; }
bool at_most(Order order) { return order == Order::Less || order == Order::Equal; }

bool implies(const Constraint& s, const Constraint& r, Oracle& oracle) {
  if (same_constraint(s, r)) return true;
  auto order = [&] { return oracle.compare_constants(s.value, r.value); };
  switch (r.kind) {
    case ConstraintKind::Ge:
      return (s.kind == ConstraintKind::Ge || s.kind == ConstraintKind::Gt) && at_least(order());
    case ConstraintKind::Gt:
      if (s.kind == ConstraintKind::Gt) return at_least(order());
      return s.kind == ConstraintKind::Ge && order() == Order::Greater;
    case ConstraintKind::Le:
      return (s.kind == ConstraintKind::Le || s.kind == ConstraintKind::Lt) && at_most(order());
    case ConstraintKind::Lt:
      if (s.kind == ConstraintKind::Lt) return at_most(order());
      return s.kind == ConstraintKind::Le && order() == Order::Less;
    case ConstraintKind::MinLen:
      return s.kind == ConstraintKind::MinLen && s.value >= r.value;
    case ConstraintKind::MaxLen:
      return s.kind == ConstraintKind::MaxLen && s.value <= r.value;
    case ConstraintKind::MultipleOf:
      return s.kind == ConstraintKind::MultipleOf && oracle.multiple_implies(s.value, r.value) == Answer::Yes;
    case ConstraintKind::Predicate:
      return s.kind == ConstraintKind::Predicate && oracle.predicate_implies(s.value, r.value) == Answer::Yes;
    default:
      return false;
  }
}

}  // namespace

Relation refinement_rule(const Node& sub, const Node& sup, const Step& step) {
  if (step.decide(sub.base(), sup.base()) != Relation::Subset) return Relation::Undecided;
  std::vector<Constraint> narrower;
  collect_constraints(sub, narrower);
  for (const Constraint& wanted : sup.constraints()) {
    bool implied = false;
    for (const Constraint& held : narrower)
      if ((implied = implies(held, wanted, *step.context.oracle))) break;
    if (!implied) return Relation::Undecided;
  }
  return Relation::Subset;
}

}  // namespace tarnwick::relation::rules
