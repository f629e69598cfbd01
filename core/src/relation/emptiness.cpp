// Emptiness, kind by kind. Unions and intersections accumulate their
// members' masks; refinements are empty when their bounds cannot hold
// together; a definition met again on its own path has no base case there
// (least fixpoint) and is empty.
#include "relation/emptiness.hpp"

#include <algorithm>
#include <limits>

#include "ir/constructors.hpp"
#include "ir/interning.hpp"
#include "ir/order.hpp"
#include "ir/rewrite.hpp"
#include "relation/bounds.hpp"
#include "relation/disjointness.hpp"

namespace tarnwick::relation {

using ir::ConstraintKind;
using ir::Node;
using ir::NodeKind;

namespace {

// Verdicts read as emptiness: Subset is empty, NotSubset is inhabited and Undecided is unknown.
// Inexact results carry no region mask.
constexpr Emptiness kUnknown{Relation::Undecided, false, 0};
constexpr Emptiness kEmpty{Relation::Subset, false, 0};
constexpr Emptiness kInhabited{Relation::NotSubset, false, 0};

// An exact result knows which value regions the node covers; no region means empty.
Emptiness exact(uint8_t mask) { return {mask ? Relation::NotSubset : Relation::Subset, true, mask}; }

bool integral_base(const Node& node) {
  NodeKind kind = refined_base(node).kind();
  return kind == NodeKind::Int || kind == NodeKind::Bool;
}

// Empty if one item is empty, else unknown if one is unknown, else inhabited.
template <typename Items, typename NodeOf>
Emptiness all_present(const Items& items, NodeOf&& node_of, const RelationContext& context,
                      UnfoldingStack& unfolding) {
  // Items whose node_of is null, such as optional fields, do not count.
  bool unknown = false;
  for (const auto& item : items) {
    const Node* node = node_of(item);
    if (!node) continue;
    Relation verdict = decide_emptiness(*node, context, unfolding).verdict;
    if (verdict == Relation::Subset) return kEmpty;
    if (verdict == Relation::Undecided) unknown = true;
  }
  return unknown ? kUnknown : kInhabited;
}

Emptiness union_emptiness(const Node& node, const RelationContext& context, UnfoldingStack& unfolding) {
  // The verdict stays empty until some member is not. Once it is known and a member is inexact, no
  // exact mask can result, so the scan stops. Exact members masked 0b01 and 0b10 give exact 0b11.
  Relation verdict = Relation::Subset;
  bool all_exact = true;
  uint8_t mask = 0;
  for (const Node& member : node.members()) {
    Emptiness m = decide_emptiness(member, context, unfolding);
    if (m.exact) mask |= m.mask;
    all_exact = all_exact && m.exact;
    if (verdict == Relation::Subset) verdict = m.verdict;
    if (verdict != Relation::Subset && !all_exact) return {verdict, false, 0};
  }
  if (all_exact) return exact(mask);
  return {verdict, false, 0};
}

// Constraints of every refined member, checked together.
bool constraints_contradict(std::span<const Node> members, const RelationContext& context) {
  // The constraints of all refined members are pooled: ≥ 5 on one and < 3 on another put the lower
  // bound above the upper, so the meet is empty. The values count as integer if any refined member
  // has an Int or Bool base.
  std::vector<ir::Constraint> constraints;
  bool integral = false;
  for (const Node& member : members) {
    if (member.kind() != NodeKind::Refined || member.constraints().empty()) continue;
    collect_constraints(member, constraints);
    integral = integral || integral_base(member);
  }
  if (constraints.empty()) return false;
  return bounds_emptiness(combine_bounds(constraints, context), integral, context) == Relation::Subset;
}

// Two or more records: a name some require must be declared by every closed
// record, and the nodes declared for it must meet.
bool records_contradict(std::span<const Node> members, const RelationContext& context,
                        UnfoldingStack& unfolding) {
  std::vector<const Node*> records;
  for (const Node& member : members)
    if (member.kind() == NodeKind::Dict) records.push_back(&member);
  if (records.size() < 2) return false;
  // Each required name of each record is looked up in every record. A record with no clauses that
  // lacks the name rules the meet out, and when two or more records declare the name, their
  // declared nodes must have a nonempty intersection.
  for (const Node* record : records) {
    for (const ir::Field& required : record->fields()) {
      if (!required.required) continue;
      std::vector<Node> declared;
      for (const Node* other : records) {
        const ir::Field* found = nullptr;
        // The last field with a matching name wins.
        for (const ir::Field& f : other->fields())
          if (f.name_view() == required.name_view()) found = &f;
        if (found) declared.push_back(found->node);
        else if (other->clauses().empty()) return true;
      }
      if (declared.size() >= 2) {
        Node both = ir::sorted_members(NodeKind::Intersection, std::move(declared));
        if (decide_emptiness(both, context, unfolding).verdict == Relation::Subset) return true;
      }
    }
  }
  return false;
}

bool is_object_and_instance(std::span<const Node> members) {
  if (members.size() != 2) return false;
  NodeKind a = members[0].kind(), b = members[1].kind();
  return (a == NodeKind::Object && b == NodeKind::Instance) || (a == NodeKind::Instance && b == NodeKind::Object);
}

Emptiness intersection_emptiness(const Node& node, const RelationContext& context, UnfoldingStack& unfolding) {
  std::span<const Node> members = node.members();
  bool all_exact = true, some_empty = false, all_inhabited = true;
  // Starts from every region and keeps only the regions that each exact member shares.
  uint8_t mask = kEveryRegion;
  for (const Node& member : members) {
    Emptiness m = decide_emptiness(member, context, unfolding);
    if (m.exact) mask &= m.mask;
    all_exact = all_exact && m.exact;
    all_inhabited = all_inhabited && m.verdict == Relation::NotSubset;
    if (m.verdict == Relation::Subset) {
      some_empty = true;
      // While every member so far is exact, the scan goes on, so the answer can still be exact.
      if (!all_exact) return kEmpty;
    }
  }
  // An empty member, or exact masks with no common bit, empty the meet. The result stays exact
  // only if every member was exact.
  if (some_empty || (all_exact && mask == 0)) return all_exact ? exact(0) : kEmpty;
  if (ir::has_pure_complementary_pair(members, context.definitions)) return kEmpty;
  // Each pair of members is tested; one disjoint pair empties the meet.
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = i + 1; j < members.size(); ++j)
      if (quick_disjoint(members[i], members[j], context)) return kEmpty;
  if (constraints_contradict(members, context)) return kEmpty;
  if (records_contradict(members, context, unfolding)) return kEmpty;
  // An Object beside an Instance gets no exact mask: it is inhabited only when both members are,
  // and unknown otherwise.
  if (is_object_and_instance(members)) return all_inhabited ? kInhabited : kUnknown;
  if (all_exact) return exact(mask);
  return kUnknown;
}

Emptiness complement_emptiness(const Node& node, const RelationContext& context, UnfoldingStack& unfolding) {
  const Node& inner = node.inner();
  Emptiness x = decide_emptiness(inner, context, unfolding);
  // An exact inner node gives the regions it lacks: an inner node that covers every region leaves
  // the complement empty.
  if (x.exact) return exact(uint8_t(kEveryRegion & ~x.mask));
  if (covers_everything(inner)) return kEmpty;
  if (inner.kind() == NodeKind::Union) {
    // The regions of members whose masks are exact are joined; covering every region means the
    // complement is empty.
    uint8_t covered = 0;
    for (const Node& member : inner.members()) {
      RegionMask m = region_mask(member);
      if (m.exact) covered |= m.bits;
    }
    if (covered == kEveryRegion) return kEmpty;
  }
  return kUnknown;
}

constexpr uint64_t kInfinite = std::numeric_limits<uint64_t>::max();
// Lower and upper bounds on how many distinct values a node holds, with kInfinite saturating.
struct ValueCount {
  uint64_t low = 0, high = kInfinite;
};

ValueCount value_count(const Node& node, const RelationContext& context) {
  switch (node.kind()) {
    case NodeKind::Anything:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Str:
    case NodeKind::Bytes:
      return {kInfinite, kInfinite};
    case NodeKind::NoneType:
      return {1, 1};
    case NodeKind::Bool:
      return {2, 2};
    case NodeKind::Nothing:
      return {0, 0};
    case NodeKind::Set:
      return {1, kInfinite};
    case NodeKind::Literal:
      // Comparing a constant with itself: No means it is one value, and Yes means it is none.
      switch (context.oracle->constants_differ(node.index(), node.index())) {
        case Answer::No:
          return {1, 1};
        case Answer::Yes:
          return {0, 0};
        default:
          return {0, kInfinite};
      }
    case NodeKind::Union: {
      // Members may overlap, so the least count is the largest member low and the most is the
      // saturating sum: Bool {2, 2} with NoneType {1, 1} gives {2, 3}.
      ValueCount total{0, 0};
      for (const Node& member : node.members()) {
        ValueCount m = value_count(member, context);
        total.low = std::max(total.low, m.low);
        total.high = m.high > kInfinite - total.high ? kInfinite : total.high + m.high;
      }
      return total;
    }
    default:
      return {0, kInfinite};
  }
}

Emptiness integer_inhabitation(const CombinedBounds& bounds, const RelationContext& context) {
  Oracle& oracle = *context.oracle;
  Answer none;
  // With one bound only, the Oracle is asked about the closed interval from that bound to itself.
  // With no bounds the answer is inhabited.
  if (bounds.lower && bounds.upper)
    none = oracle.no_integer_between(bounds.lower->value, bounds.lower->strict, bounds.upper->value,
                                     bounds.upper->strict);
  else if (bounds.lower)
    none = oracle.no_integer_between(bounds.lower->value, false, bounds.lower->value, false);
  else if (bounds.upper)
    none = oracle.no_integer_between(bounds.upper->value, false, bounds.upper->value, false);
  else
    return kInhabited;
  return none == Answer::No ? kInhabited : kUnknown;
}

Emptiness refined_emptiness(const Node& node, const RelationContext& context, UnfoldingStack& unfolding) {
  const Node& base = refined_base(node);
  if (decide_emptiness(base, context, unfolding).verdict == Relation::Subset) return kEmpty;
  std::vector<ir::Constraint> constraints;
  collect_constraints(node, constraints);
  CombinedBounds bounds = combine_bounds(constraints, context);
  // Stays Less when a bound is missing, so only a comparison that was actually made can turn it
  // Unknown.
  Order order = Order::Less;
  bool integral = base.kind() == NodeKind::Int || base.kind() == NodeKind::Bool;
  if (bounds_emptiness(bounds, integral, context, &order) == Relation::Subset) return kEmpty;

  auto all_of_kinds = [&](std::initializer_list<ConstraintKind> kinds) {
    return std::all_of(constraints.begin(), constraints.end(), [&](const ir::Constraint& c) {
      return std::find(kinds.begin(), kinds.end(), c.kind) != kinds.end();
    });
  };
  // An Int with only numeric bounds: an Unknown order between those bounds leaves the answer
  // unknown.
  if (base.kind() == NodeKind::Int &&
      all_of_kinds({ConstraintKind::Ge, ConstraintKind::Gt, ConstraintKind::Le, ConstraintKind::Lt})) {
    if (order == Order::Unknown) return kUnknown;
    return integer_inhabitation(bounds, context);
  }
  // Beyond that only length constraints are read; any mix of kinds answers unknown.
  if (!all_of_kinds({ConstraintKind::MinLen, ConstraintKind::MaxLen})) return kUnknown;
  uint64_t min_length = bounds.min_length.value_or(0);
  switch (base.kind()) {
    case NodeKind::Str:
    case NodeKind::Bytes:
      // The length window was found not inverted above, so some string of a fitting length exists.
      return kInhabited;
    case NodeKind::Set: {
      if (min_length == 0) return kInhabited;  // the empty set
      ValueCount count = value_count(base.element(), context);
      // Too few distinct elements for the minimum length: a Bool element {2, 2} with MinLen 3 is
      // empty.
      if (count.high < min_length) return kEmpty;
      return count.low < min_length ? kUnknown : kInhabited;
    }
    case NodeKind::Sequence:
      // Only homogeneous sequences are judged, and a nonzero minimum needs an inhabited tail
      // element.
      if (!base.prefix().empty() || !base.tail()) return kUnknown;
      if (min_length == 0) return kInhabited;
      return {decide_emptiness(*base.tail(), context, unfolding).verdict, false, 0};
    default:
      return kUnknown;
  }
}

Emptiness back_edge_emptiness(const Node& node, const RelationContext& context, UnfoldingStack& unfolding) {
  ir::DefinitionIndex index = node.index();
  // A definition already being unfolded on this path has no base case there and is taken as empty.
  if (std::find(unfolding.begin(), unfolding.end(), index) != unfolding.end()) return kEmpty;
  if (index >= context.definitions.size()) return kUnknown;
  // Pushed and popped around the recursion, so only the current path is on the stack.
  unfolding.push_back(index);
  Relation verdict = decide_emptiness(context.definitions[index], context, unfolding).verdict;
  unfolding.pop_back();
  return {verdict, false, 0};
}

}  // namespace

Emptiness decide_emptiness(const Node& node, const RelationContext& context, UnfoldingStack& unfolding) {
  // Each call spends one unit of budget and one nesting level; running out of either answers
  // unknown.
  if (!context.spend()) return kUnknown;
  NestingGuard guard(*context.state);
  if (!guard.entered()) return kUnknown;
  switch (node.kind()) {
    case NodeKind::Anything:
    case NodeKind::Nothing:
    case NodeKind::NoneType:
    case NodeKind::Bool:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Str:
    case NodeKind::Bytes:
      // Base kinds are exact, read from their region masks.
      return exact(region_mask(node).bits);
    case NodeKind::Literal:
      switch (context.oracle->constants_differ(node.index(), node.index())) {
        case Answer::No:
          return kInhabited;
        case Answer::Yes:
          return kEmpty;
        default:
          return kUnknown;
      }
    case NodeKind::Sequence:
      return all_present(node.prefix(), [](const Node& item) { return &item; }, context, unfolding);
    case NodeKind::Set:
      // A Set always holds at least the empty set.
      return kInhabited;
    case NodeKind::Dict:
    case NodeKind::Object:
      // Only required fields must be inhabited.
      return all_present(
          node.fields(), [](const ir::Field& f) { return f.required ? &f.node : nullptr; }, context, unfolding);
    case NodeKind::Union:
      return union_emptiness(node, context, unfolding);
    case NodeKind::Intersection:
      return intersection_emptiness(node, context, unfolding);
    case NodeKind::Complement:
      return complement_emptiness(node, context, unfolding);
    case NodeKind::Instance:
      // The Oracle can show an Instance inhabited; nothing here proves it empty.
      return context.oracle->class_inhabited(node) == Answer::Yes ? kInhabited : kUnknown;
    case NodeKind::Refined:
      // A Refined node with no constraints is its base.
      if (node.constraints().empty()) return decide_emptiness(node.base(), context, unfolding);
      return refined_emptiness(node, context, unfolding);
    case NodeKind::BackEdge:
      return back_edge_emptiness(node, context, unfolding);
    default:
      return kUnknown;
  }
}

}  // namespace tarnwick::relation
