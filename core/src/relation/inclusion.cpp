// The inclusion decision's driver step: the shortcuts (identity, region
// masks, structural equality, the assumption stack, literal sets), the choice
// of a structural rule, and the two steps every rule's answer passes through:
// a NotSubset is confirmed by a witness (a sub side with no value is included
// in everything), an Undecided gets a last chance from emptiness.
#include "relation/inclusion.hpp"

#include <algorithm>

#include "ir/constructors.hpp"
#include "ir/order.hpp"
#include "relation/disjointness.hpp"
#include "relation/emptiness.hpp"
#include "relation/rules.hpp"

namespace tarnwick::relation {

using ir::Node;
using ir::NodeKind;

namespace {

// The same node object: same kind, flag, index and payloads.
bool identical(const Node& a, const Node& b) noexcept {
  // Compares every stored field, so two separately built nodes with equal fields also count as
  // identical; this is the only test that runs before the budget is spent.
  return a.kind() == b.kind() && a.flag() == b.flag() && a.index() == b.index() &&
         a.first_payload() == b.first_payload() && a.second_payload() == b.second_payload();
}

// Reports true only when a value is evident without the Oracle. A Set, a Sequence with no prefix
// and a Dict with no required field each hold their empty collection. A Union needs just one such
// member. False means "not evident", never "empty".
bool obviously_inhabited(const Node& node) {
  switch (node.kind()) {
    case NodeKind::Anything:
    case NodeKind::NoneType:
    case NodeKind::Bool:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Str:
    case NodeKind::Bytes:
    case NodeKind::Set:
      return true;
    case NodeKind::Sequence:
      return node.prefix().empty();
    case NodeKind::Dict:
      return std::none_of(node.fields().begin(), node.fields().end(), [](const ir::Field& f) { return f.required; });
    case NodeKind::Union:
      return std::any_of(node.members().begin(), node.members().end(), obviously_inhabited);
    default:
      return false;
  }
}

// Confirms a NotSubset: a sub side with no value is included in everything. The emptiness verdict
// maps straight onto the inclusion answer: Subset when sub is proved empty, NotSubset when
// inhabited, Undecided otherwise.
[[gnu::noinline]] Relation witness(const Node& sub, const RelationContext& context) {
  if (obviously_inhabited(sub)) return Relation::NotSubset;
  return emptiness_of(sub, context);
}

// Can only prove Subset, by showing that sub is empty or that sup admits every value; the pairing
// of sub with sup is never looked at here.
[[gnu::noinline]] Relation fallback(const Node& sub, const Node& sup, const RelationContext& context) {
  if (emptiness_of(sub, context) == Relation::Subset) return Relation::Subset;
  if (sup.kind() != NodeKind::Union) return covers_everything(sup) ? Relation::Subset : Relation::Undecided;
  uint8_t covered = 0;
  bool some_inexact = false;
  // ORs the exact masks of the union's members. Example: members with masks 0x01 and 0x7e give
  // 0x7f, which is kEveryRegion, so any sub is included.
  for (const Node& member : sup.members()) {
    RegionMask mask = region_mask(member);
    if (mask.exact) covered |= mask.bits;
    else some_inexact = true;
  }
  if (covered == kEveryRegion) return Relation::Subset;
  // When every member is exact, the mask sum is already the whole story, and it fell short of
  // kEveryRegion.
  if (!some_inexact) return Relation::Undecided;
  // Meets the complements of all members to form the values outside sup; if that meet is proved
  // empty, sup covers everything.
  std::vector<Node> complements;
  complements.reserve(sup.members().size());
  for (const Node& member : sup.members()) complements.push_back(ir::complement_node(member));
  Node outside = ir::meet(std::move(complements), context.definitions);
  return emptiness_of(outside, context) == Relation::Subset ? Relation::Subset : Relation::Undecided;
}

// Literal sets on both sides: every constant of the sub side found in the
// sup side (or equal to nothing, not even itself). Undecided leaves the rule.
[[gnu::noinline]] Relation literal_sets(const Node& sub, const Node& sup, const RelationContext& context) {
  // Both sides must be strictly increasing index lists, which `literal_set` ensures, so the binary
  // search on `right` is valid.
  std::vector<ir::PoolIndex> left, right;
  if (!literal_set(sub, left) || !literal_set(sup, right)) return Relation::Undecided;
  bool all_covered = true;
  for (ir::PoolIndex c : left) {
    if (std::binary_search(right.begin(), right.end(), c)) continue;
    // Asks whether c differs from itself. Yes means c equals nothing and so needs no place in sup.
    Answer differs = context.oracle->constants_differ(c, c);
    if (differs == Answer::Yes) continue;
    // An unknown answer only spoils a Subset; the scan goes on so that a later constant can still
    // refute.
    if (differs == Answer::Unknown) {
      all_covered = false;
      continue;
    }
    // Here c equals itself but has no matching index in sup. Only a disjointness proof refutes;
    // any other answer ends the scan as Undecided.
    ir::PoolIndex one[] = {c};
    if (context.oracle->constant_sets_disjoint(one, right) == Answer::Yes) return Relation::NotSubset;
    return Relation::Undecided;
  }
  return all_covered ? Relation::Subset : Relation::Undecided;
}

bool has_constraints(const Node& node) { return node.kind() == NodeKind::Refined && !node.constraints().empty(); }
// A Refined with no constraints denotes just its base, so `structural_rules` unwraps it on either
// side.
bool bare_refined(const Node& node) { return node.kind() == NodeKind::Refined && node.constraints().empty(); }

Relation refined_sub_rule(const Node& sub, const Node& sup, const rules::Step& step) {
  // A refinement only narrows its base, so base ⊆ sup already settles sub ⊆ sup.
  if (sub.kind() == NodeKind::Refined && step.decide(sub.base(), sup) == Relation::Subset) return Relation::Subset;
  return rules::leaf_comparison(sub, sup, step);
}

Relation complement_rule(const Node& sub, const Node& sup, const rules::Step& step) {
  const Node& excluded = sup.inner();
  // not Y ⊆ not X holds exactly when X ⊆ Y, hence the swapped arguments.
  if (sub.kind() == NodeKind::Complement) return step.decide(excluded, sub.inner());
  if (provably_disjoint(sub, excluded, step.context)) return Relation::Subset;
  // From here on sub lies inside X, so it can lie inside not X only by being empty.
  if (step.decide(sub, excluded) != Relation::Subset) return Relation::Undecided;
  // The emptiness verdict serves directly as the answer: empty gives Subset, inhabited gives
  // NotSubset.
  return emptiness_of(sub, step.context);  // inside both X and not X: only if empty
}

// Rule 7 of the structural rules: by the sup side's kind.
Relation by_sup_kind(const Node& sub, const Node& sup, const rules::Step& step) {
  switch (sup.kind()) {
    case NodeKind::Sequence:
      if (sub.kind() != NodeKind::Sequence) return refined_sub_rule(sub, sup, step);
      // A list and a tuple never share values by structure, so mismatched sequence flavours go to
      // the leaf comparison.
      if (sub.is_tuple() == sup.is_tuple()) return rules::sequence_rule(sub, sup, step);
      return rules::leaf_comparison(sub, sup, step);
    case NodeKind::Set:
      // Element inclusion is compared only when both sets have the same frozenness.
      if (sub.kind() == NodeKind::Set && sub.is_frozen() == sup.is_frozen())
        return step.decide(sub.element(), sup.element());
      return rules::leaf_comparison(sub, sup, step);
    case NodeKind::Dict:
      if (sub.kind() == NodeKind::Dict) return rules::record_rule(sub, sup, step);
      return refined_sub_rule(sub, sup, step);
    case NodeKind::Complement:
      return complement_rule(sub, sup, step);
    case NodeKind::Object:
      if (sub.kind() == NodeKind::Object) return rules::attribute_rule(sub, sup, step);
      return refined_sub_rule(sub, sup, step);
    case NodeKind::Refined:
      // `refinement_rule` runs only when the sub side carries constraints of its own; its
      // Undecided falls through to the leaf comparison.
      if (has_constraints(sub)) {
        Relation r = rules::refinement_rule(sub, sup, step);
        if (r != Relation::Undecided) return r;
      }
      return rules::leaf_comparison(sub, sup, step);
    case NodeKind::BackEdge:
      return rules::sup_back_edge_rule(sub, sup, step);
    default:
      return refined_sub_rule(sub, sup, step);
  }
}

Relation structural_rules(const Node& sub, const Node& sup, const rules::Step& step) {
  // Splitting a sub union first is exact: A|B ⊆ C holds exactly when each member is inside C. A
  // NotSubset returns at once, while an Undecided keeps scanning so that a later refutation can
  // still win.
  if (sub.kind() == NodeKind::Union) {
    bool undecided = false;
    for (const Node& member : sub.members()) {
      Relation r = step.decide(member, sup);
      if (r == Relation::NotSubset) return r;
      if (r == Relation::Undecided) undecided = true;
    }
    return undecided ? Relation::Undecided : Relation::Subset;
  }
  // Inclusion in an intersection means inclusion in every member, handled the same way as a sub
  // union.
  if (sup.kind() == NodeKind::Intersection) {
    bool undecided = false;
    for (const Node& member : sup.members()) {
      Relation r = step.decide(sub, member);
      if (r == Relation::NotSubset) return r;
      if (r == Relation::Undecided) undecided = true;
    }
    return undecided ? Relation::Undecided : Relation::Subset;
  }
  if (sub.kind() == NodeKind::Intersection) {
    // Three attempts run in order, each tried only when the one before stayed Undecided.
    Relation r = rules::intersection_rule(sub, sup, step);
    if (r == Relation::Undecided) r = rules::leaf_comparison(sub, sup, step);
    if (r == Relation::Undecided) r = rules::sup_back_edge_rule(sub, sup, step);
    return r;
  }
  // Checked after the sub union, because splitting a sup union member by member can miss
  // inclusions that `union_rule` and the leaf comparison may still find.
  if (sup.kind() == NodeKind::Union) {
    Relation r = rules::union_rule(sub, sup, step);
    return r == Relation::Undecided ? rules::leaf_comparison(sub, sup, step) : r;
  }
  if (bare_refined(sub)) return step.decide(sub.base(), sup);
  if (bare_refined(sup)) return step.decide(sub, sup.base());
  if (sub.kind() == NodeKind::BackEdge) return rules::sub_back_edge_rule(sub, sup, step);
  return by_sup_kind(sub, sup, step);
}

}  // namespace

Relation decide_inclusion(const Node& sub, const Node& sup, const RelationContext& context,
                          AssumptionStack& assumptions) {
  // Runs before the budget is spent, so a node compared with itself answers Subset even once the
  // budget is exhausted.
  if (identical(sub, sup)) return Relation::Subset;
  if (!context.spend()) return Relation::Undecided;
  NestingGuard guard(*context.state);
  // Undecided when the nesting guard refuses entry, which bounds the depth of recursion through
  // `Step::decide`.
  if (!guard.entered()) return Relation::Undecided;

  RegionMask sup_mask = region_mask(sup);
  if (sup_mask.exact) {
    RegionMask sub_mask = region_mask(sub);
    if (sub_mask.exact) {
      // Both masks are exact, so bit containment decides. Example: sub 0x06 (bool and int) against
      // sup 0x04 gives 0x06 & ~0x04 = 0x02, which is nonzero, so a witness is sought.
      if ((sub_mask.bits & ~sup_mask.bits) == 0) return Relation::Subset;
      return witness(sub, context);
    }
  }
  if (ir::structurally_equal(sub, sup)) return Relation::Subset;
  // Coinduction: a pair already being decided higher up on this path is assumed to hold.
  for (const auto& [assumed_sub, assumed_sup] : assumptions)
    if (ir::structurally_equal(assumed_sub, sub) && ir::structurally_equal(assumed_sup, sup)) return Relation::Subset;
  switch (literal_sets(sub, sup, context)) {
    case Relation::Subset:
      return Relation::Subset;
    case Relation::NotSubset:
      return witness(sub, context);
    default:
      break;
  }
  // A sup that exactly covers all seven regions admits every value.
  if (sup_mask.exact && sup_mask.bits == kEveryRegion) return Relation::Subset;

  rules::Step step{context, assumptions};
  switch (structural_rules(sub, sup, step)) {
    case Relation::Subset:
      return Relation::Subset;
    case Relation::NotSubset:
      return witness(sub, context);
    default:
      // An Undecided gets a last chance from emptiness and from sup covering everything.
      return fallback(sub, sup, context);
  }
}

namespace rules {

Relation Step::decide(const Node& sub, const Node& sup) const {
  // Recurses with the same context and assumption stack, so budget, nesting depth and assumptions
  // are shared along the path.
  return decide_inclusion(sub, sup, context, assumptions);
}

Relation sub_back_edge_rule(const Node& sub, const Node& sup, const Step& step) {
  // An out-of-range definition index stays Undecided rather than being unfolded.
  if (sub.index() >= step.context.definitions.size()) return Relation::Undecided;
  // The pair is pushed before unfolding, so meeting it again inside the definition hits the
  // assumption loop; it is popped afterwards so the assumption lives only within this subtree.
  step.assumptions.emplace_back(sub, sup);
  Relation r = step.decide(step.context.definitions[sub.index()], sup);
  step.assumptions.pop_back();
  return r;
}

Relation sup_back_edge_rule(const Node& sub, const Node& sup, const Step& step) {
  // Also reached from the intersection path without a kind check, so the kind is tested here.
  if (sup.kind() != NodeKind::BackEdge || sup.index() >= step.context.definitions.size())
    return Relation::Undecided;
  step.assumptions.emplace_back(sub, sup);
  Relation r = step.decide(sub, step.context.definitions[sup.index()]);
  step.assumptions.pop_back();
  return r;
}

}  // namespace rules
}  // namespace tarnwick::relation
