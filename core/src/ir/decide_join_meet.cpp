// Deciding joins and meets from the members' kinds and region masks.
#include "ir/decide_join_meet.hpp"

#include <algorithm>
#include <optional>

#include "ir/constructors.hpp"
#include "ir/interning.hpp"
#include "ir/order.hpp"
#include "ir/region_mask.hpp"

namespace tarnwick::ir {
namespace {

// Sorts stably by the total order `compare`, then drops neighbours that are structurally equal,
// keeping the first of each run. `std::unique` removes only adjacent duplicates, so this relies on
// the sort placing equal members side by side. The whole list is always sorted, with no check for
// runs already in order.
void sort_unique(std::vector<Node>& members) {
  std::stable_sort(members.begin(), members.end(), [](const Node& a, const Node& b) { return compare(a, b) < 0; });
  members.erase(std::unique(members.begin(), members.end(),
                            [](const Node& a, const Node& b) { return structurally_equal(a, b); }),
                members.end());
}

// Follows Refined bases down to the first node of another kind, e.g. Refined(Refined(Int)) gives
// the Int node.
const Node& base_of(const Node& node) {
  const Node* current = &node;
  while (current->kind() == NodeKind::Refined) current = &current->base();
  return *current;
}

// The builtin class of a node's values (0 None .. 10 dict), if it has one.
std::optional<int> value_class(const Node& node) {
  // A refinement narrows the values but keeps their class, so the class is read from the base.
  // Sequences split into 6 list and 7 tuple, sets into 8 set and 9 frozenset.
  const Node& base = base_of(node);
  switch (base.kind()) {
    case NodeKind::NoneType:
      return 0;
    case NodeKind::Bool:
      return 1;
    case NodeKind::Int:
      return 2;
    case NodeKind::Float:
      return 3;
    case NodeKind::Str:
      return 4;
    case NodeKind::Bytes:
      return 5;
    case NodeKind::Sequence:
      return base.is_tuple() ? 7 : 6;
    case NodeKind::Set:
      return base.is_frozen() ? 9 : 8;
    case NodeKind::Dict:
      return 10;
    default:
      return std::nullopt;
  }
}

// True when any Refined layer on the way to the base has a MinLen of at least 1, so that every
// value holds an item. MinLen 0, or no Refined layer at all, gives false.
bool requires_an_item(const Node& node) {
  for (const Node* current = &node; current->kind() == NodeKind::Refined; current = &current->base())
    for (const Constraint& c : current->constraints())
      if (c.kind == ConstraintKind::MinLen && c.value >= 1) return true;
  return false;
}

// The one node every element must match: a set's element, or the tail of a sequence with no
// prefix. A sequence with a prefix, or any other kind, gives null; a prefix-free sequence with no
// tail also gives null.
const Node* homogeneous_element(const Node& node) {
  const Node& base = base_of(node);
  if (base.kind() == NodeKind::Set) return &base.element();
  if (base.kind() == NodeKind::Sequence && base.prefix().empty()) return base.tail();
  return nullptr;
}

// Interns members the caller has already sorted and deduplicated, with no further sort. An empty
// list gives `none`, and a lone member is returned as it is.
Node combined(NodeKind kind, std::vector<Node> members, Node none) {
  if (members.empty()) return none;
  if (members.size() == 1) return std::move(members.front());
  NodeList list = intern_node_list(std::move(members));
  return kind == NodeKind::Union ? Node::union_of(std::move(list)) : Node::intersection_of(std::move(list));
}

}  // namespace

// Nothing is disjoint from every node. A Union side is disjoint only when it has members and each
// of them is disjoint from the other side. The loop returns at the first Union it finds, so `a` is
// checked before `b`, and an empty union gives false.
bool shapes_disjoint(const Node& a, const Node& b) {
  if (a.kind() == NodeKind::Nothing || b.kind() == NodeKind::Nothing) return true;
  for (auto [u, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    if (u->kind() != NodeKind::Union) continue;
    auto members = u->members();
    const Node& rest = *other;  // clang 14, which builds the fuzz targets, cannot capture a structured binding
    return !members.empty() &&
           std::all_of(members.begin(), members.end(), [&](const Node& m) { return shapes_disjoint(m, rest); });
  }
  std::optional<int> g = value_class(a), h = value_class(b);
  // Only one side needs to require an item: a non-empty list of int and a list of str share no
  // value, because their element shapes int and str are disjoint.
  if ((requires_an_item(a) || requires_an_item(b)) && g && h && *g == *h) {
    const Node* x = homogeneous_element(a);
    const Node* y = homogeneous_element(b);
    if (x && y) return shapes_disjoint(*x, *y);
  }
  // An unknown class on either side decides nothing, and the same class overlaps. Classes 1 and 2
  // overlap because a bool is an int. Any other pair of distinct classes is disjoint, e.g. str 4
  // and bytes 5.
  if (!g || !h) return false;
  if (*g == *h) return false;
  bool integers = (*g == 1 || *g == 2) && (*h == 1 || *h == 2);
  return !integers;
}

// Only members whose mask is exact add their bits; together they may cover every region, making
// the join anything. The complement test gets no definitions, so any back edge makes an operand
// impure and blocks that fold. Then `not A | not B` is everything when A and B share no value. An
// empty member list gives nothing.
Node decide_join(std::vector<Node> members) {
  sort_unique(members);
  uint8_t covered = 0;
  for (const Node& m : members) {
    RegionMask mask = region_mask(m);
    if (mask.exact) covered |= mask.bits;
  }
  if (covered == kEveryRegion) return Node::anything();
  if (has_pure_complementary_pair(members, {})) return Node::anything();
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = i + 1; j < members.size(); ++j)
      if (members[i].kind() == NodeKind::Complement && members[j].kind() == NodeKind::Complement &&
          shapes_disjoint(members[i].inner(), members[j].inner()))
        return Node::anything();
  return combined(NodeKind::Union, std::move(members), Node::nothing());
}

// The dual of `decide_join`: the exact masks are intersected starting from every region, and an
// empty common region gives nothing. If no mask is exact, `common` stays full and nothing is
// decided from masks. Each pair of members is then tested for disjoint shapes.
Node decide_meet(std::vector<Node> members) {
  sort_unique(members);
  uint8_t common = kEveryRegion;
  for (const Node& m : members) {
    RegionMask mask = region_mask(m);
    if (mask.exact) common &= mask.bits;
  }
  if (common == 0) return Node::nothing();
  if (has_pure_complementary_pair(members, {})) return Node::nothing();
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = i + 1; j < members.size(); ++j)
      if (shapes_disjoint(members[i], members[j])) return Node::nothing();
  return combined(NodeKind::Intersection, std::move(members), Node::anything());
}

}  // namespace tarnwick::ir
