// The rules for alternatives: a sub side included in a union (member by
// member, by covering fixed tuples, by absorbing a complement of one member
// into another, by pruning members disjoint from it),
// and an intersection on the sub side (one member suffices; a class with
// declared attributes refuted by its class).
#include <algorithm>

#include "ir/interning.hpp"
#include "ir/order.hpp"
#include "relation/disjointness.hpp"
#include "relation/emptiness.hpp"
#include "relation/rules.hpp"

namespace tarnwick::relation::rules {

using ir::NodeKind;

namespace {

bool fixed_sequence(const Node& node) { return node.kind() == NodeKind::Sequence && !node.tail(); }

// Fixed tuples against the union's tuples of the same kind and arity.
[[gnu::noinline]] Relation cover_by_shapes(const Node& sub, const Node& sup, const Step& step) {
  std::vector<std::span<const Node>> shapes;
  bool partial = false;
  size_t arity = sub.prefix().size();
  for (const Node& member : sup.members()) {
    if (member.kind() != NodeKind::Sequence) {
      partial = true;
    } else if (member.is_tuple() != sub.is_tuple()) {
      continue;  // the other sequence kind: disjoint
    } else if (member.tail()) {
      partial = true;
    } else if (member.prefix().size() == arity) {
      shapes.push_back(member.prefix());
    }
  }
  if (partial && shapes.empty()) return Relation::Undecided;
  std::vector<Node> items(sub.prefix().begin(), sub.prefix().end());
  Relation r = tuple_cover(std::move(items), shapes, step);
  if (partial && r != Relation::Subset) return Relation::Undecided;
  return r;
}

// Pruning: the members disjoint from the sub side cannot hold its values.
template <typename Disjoint>
Relation prune(const Node& sub, const Node& sup, const Step& step, Disjoint&& disjoint) {
  std::vector<Node> remaining;
  bool pruned = false;
  for (const Node& member : sup.members()) {
    if (disjoint(member)) pruned = true;
    else remaining.push_back(member);
  }
  if (!pruned) return Relation::Undecided;
  if (remaining.empty()) return emptiness_of(sub, step.context);
  if (remaining.size() == 1) return step.decide(sub, remaining.front());
  Node narrower = Node::union_of(ir::intern_node_list(std::move(remaining)));
  return step.decide(sub, narrower);
}

// Pruning by quick disjointness first, then by provable disjointness.
[[gnu::noinline]] Relation prune_disjoint_members(const Node& sub, const Node& sup, const Step& step) {
  const RelationContext& context = step.context;
  Relation r = prune(sub, sup, step, [&](const Node& m) { return quick_disjoint(sub, m, context); });
  if (r != Relation::Undecided) return r;
  return prune(sub, sup, step, [&](const Node& m) { return provably_disjoint(sub, m, context); });
}

// A union holding B beside a member that excludes it, M meet (not B), holds
// B join M: the complement is absorbed. The wider form is the same set, so
// either answer against it stands; it lets a kind the member took B out of
// (int beside bool, say) be matched whole.
[[gnu::noinline]] Relation absorb_complements(const Node& sub, const Node& sup, const Step& step) {
  std::span<const Node> members = sup.members();
  auto is_member = [&](const Node& node) {
    return std::any_of(members.begin(), members.end(), [&](const Node& m) { return ir::structurally_equal(m, node); });
  };
  std::vector<Node> widened;
  bool absorbed = false;
  for (const Node& member : members) {
    if (member.kind() != NodeKind::Intersection) {
      widened.push_back(member);
      continue;
    }
    std::vector<Node> kept;
    for (const Node& part : member.members()) {
      if (part.kind() == NodeKind::Complement && is_member(part.inner())) absorbed = true;
      else kept.push_back(part);
    }
    if (kept.size() == member.members().size()) widened.push_back(member);
    else if (kept.empty()) widened.push_back(Node::anything());
    else if (kept.size() == 1) widened.push_back(kept.front());
    else widened.push_back(Node::intersection_of(ir::intern_node_list(std::move(kept))));
  }
  if (!absorbed) return Relation::Undecided;
  return step.decide(sub, Node::union_of(ir::intern_node_list(std::move(widened))));
}

// Whether every value `sup` can hold lies outside the instances of `cls`.
bool outside_class(const Node& sup, ir::PoolIndex cls, const Step& step) {
  const RelationContext& context = step.context;
  if (sup.kind() == NodeKind::Union)
    return std::all_of(sup.members().begin(), sup.members().end(),
                       [&](const Node& m) { return outside_class(m, cls, step); });
  KindClass kind;
  if (sup.kind() == NodeKind::BackEdge) {
    if (sup.index() >= context.definitions.size()) return false;
    kind = kind_class(context.definitions[sup.index()], context);
  } else {
    kind = kind_class(sup, context);
  }
  return kind != KindClass::Unknown && context.oracle->class_kind_overlap_closed(cls, kind) == Answer::No;
}

}  // namespace

Relation union_rule(const Node& sub, const Node& sup, const Step& step) {
  for (const Node& member : sup.members())
    if (ir::structurally_equal(sub, member)) return Relation::Subset;
  bool refuted_by_member = false;
  for (const Node& member : sup.members()) {
    Relation r = step.decide(sub, member);
    if (r == Relation::Subset) return r;
    if (r == Relation::NotSubset) refuted_by_member = true;
  }
  if (fixed_sequence(sub)) {
    Relation r = cover_by_shapes(sub, sup, step);
    if (r != Relation::Undecided) return r;
  }
  if (Relation r = absorb_complements(sub, sup, step); r != Relation::Undecided) return r;
  if (refuted_by_member) {
    Relation r = prune_disjoint_members(sub, sup, step);
    if (r != Relation::Undecided) return r;
  }
  Relation unfolded = Relation::Undecided;
  if (sub.kind() == NodeKind::BackEdge) {
    unfolded = sub_back_edge_rule(sub, sup, step);
  } else if (sub.kind() == NodeKind::Refined) {
    if (step.decide(sub.base(), sup) == Relation::Subset) unfolded = Relation::Subset;
  }
  if (unfolded == Relation::Subset) return unfolded;
  if (sub.kind() == NodeKind::Instance && step.context.oracle->leaf_relation(sub, sup) == Answer::Yes)
    return Relation::Subset;
  return unfolded == Relation::NotSubset ? Relation::NotSubset : Relation::Undecided;
}

Relation intersection_rule(const Node& sub, const Node& sup, const Step& step) {
  std::span<const Node> members = sub.members();
  for (const Node& member : members)
    if (step.decide(member, sup) == Relation::Subset) return Relation::Subset;
  if (sup.kind() == NodeKind::Union)
    for (const Node& alternative : sup.members())
      if (step.decide(sub, alternative) == Relation::Subset) return Relation::Subset;
  if (members.size() != 2) return Relation::Undecided;
  const Node* instance = nullptr;
  const Node* object = nullptr;
  for (const Node& member : members) {
    if (member.kind() == NodeKind::Instance) instance = &member;
    if (member.kind() == NodeKind::Object) object = &member;
  }
  if (!instance || !object) return Relation::Undecided;
  if (sup.kind() == NodeKind::Instance && step.context.oracle->leaf_relation(*instance, sup) == Answer::No)
    return Relation::NotSubset;
  return outside_class(sup, instance->index(), step) ? Relation::NotSubset : Relation::Undecided;
}

}  // namespace tarnwick::relation::rules
