// Structural equality and the total order on nodes.
#include "ir/order.hpp"

#include <algorithm>
#include <cstring>

namespace tarnwick::ir {
namespace {

// Reduces a comparison of two unsigned values to -1, 0 or 1.
int three_way(uint64_t a, uint64_t b) noexcept { return a < b ? -1 : (a > b ? 1 : 0); }

// Compares position by position, so two member lists holding the same nodes in different orders
// are unequal; the lists are expected in their sorted normal form.
bool lists_equal(std::span<const Node> a, std::span<const Node> b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!structurally_equal(a[i], b[i])) return false;
  return true;
}

// When both spans view the very same array, the fields are equal without a walk; otherwise fields
// match by position on name bytes, the required flag and the node.
bool fields_equal(std::span<const Field> a, std::span<const Field> b) noexcept {
  if (a.data() == b.data() && a.size() == b.size()) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name_view() != b[i].name_view() || a[i].required != b[i].required ||
        !structurally_equal(a[i].node, b[i].node))
      return false;
  }
  return true;
}

// The kind must match first; Regex compares its pattern text, and every other kind compares its
// stored number, which is a pool index or a length, so pool-indexed bounds match only within one
// schema.
bool constraints_equal(std::span<const Constraint> a, std::span<const Constraint> b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind) return false;
    if (a[i].kind == ConstraintKind::Regex) {
      if (view(a[i].pattern) != view(b[i].pattern)) return false;
    } else if (a[i].value != b[i].value) {
      return false;
    }
  }
  return true;
}

// Item by item, then the shorter list first.
template <typename T, typename Compare>
int compare_lists(std::span<const T> a, std::span<const T> b, Compare&& compare_items) noexcept {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i)
    if (int c = compare_items(a[i], b[i])) return c;
  return three_way(a.size(), b.size());
}

// Names decide first, then nodes; for a tie, optional (0) minus required (1) gives -1, so the
// optional field sorts first.
int compare_fields(const Field& a, const Field& b) noexcept {
  if (int c = compare_names(a.name_view(), b.name_view())) return c;
  if (int c = compare(a.node, b.node)) return c;
  return int(a.required) - int(b.required);  // optional before required
}

// Different kinds are ordered by enum value, e.g. Ge (0) against Lt (3) yields -3; callers only
// read the sign.
int compare_constraints(const Constraint& a, const Constraint& b) noexcept {
  if (a.kind != b.kind) return int(a.kind) - int(b.kind);
  if (a.kind == ConstraintKind::Regex) return compare_names(view(a.pattern), view(b.pattern));
  return three_way(a.value, b.value);
}

// A list (flag 0) sorts before a tuple, then prefixes decide; a missing tail sorts before a
// present one (0 - 1 = -1), and two missing tails compare equal.
int compare_sequences(const Node& a, const Node& b) noexcept {
  if (a.is_tuple() != b.is_tuple()) return a.is_tuple() ? 1 : -1;
  if (int c = compare_lists(a.prefix(), b.prefix(), compare)) return c;
  const Node* ta = a.tail();
  const Node* tb = b.tail();
  if (!ta || !tb) return int(ta != nullptr) - int(tb != nullptr);
  return compare(*ta, *tb);
}

}  // namespace

// memcmp is skipped when the common length is 0, so an empty view's data pointer is never passed
// to it; its result is reduced to -1 or 1, and length breaks a tie, e.g. "ab" before "abc".
int compare_names(std::string_view a, std::string_view b) noexcept {
  size_t common = std::min(a.size(), b.size());
  if (common) {
    if (int c = std::memcmp(a.data(), b.data(), common)) return c < 0 ? -1 : 1;
  }
  return three_way(a.size(), b.size());
}

bool clauses_equal(const Clause& a, const Clause& b) noexcept {
  return structurally_equal(a.key, b.key) && structurally_equal(a.value, b.value);
}

int compare_clauses(const Clause& a, const Clause& b) noexcept {
  if (int c = compare(a.key, b.key)) return c;
  return compare(a.value, b.value);
}

// Kinds must match; when every word, including both payload pointers, is identical, the nodes are
// equal without recursion. Interning makes this shortcut frequent but not certain, so the deep
// comparison below must stay correct on its own.
bool structurally_equal(const Node& a, const Node& b) noexcept {
  if (a.kind() != b.kind()) return false;
  if (a.flag() == b.flag() && a.index() == b.index() && a.first_payload() == b.first_payload() &&
      a.second_payload() == b.second_payload())
    return true;  // the very same shared payloads
  switch (a.kind()) {
    case NodeKind::Literal:
    case NodeKind::Instance:
    case NodeKind::BackEdge:
    case NodeKind::Placeholder:
      // Index-carrying kinds compare only their number; a BackEdge is not followed into its
      // definition.
      return a.index() == b.index();
    case NodeKind::Sequence: {
      if (a.is_tuple() != b.is_tuple() || !lists_equal(a.prefix(), b.prefix())) return false;
      const Node* ta = a.tail();
      const Node* tb = b.tail();
      // If either tail is absent, the two are equal only when both are absent.
      if (!ta || !tb) return ta == tb;
      return structurally_equal(*ta, *tb);
    }
    case NodeKind::Set:
      return a.is_frozen() == b.is_frozen() && structurally_equal(a.element(), b.element());
    case NodeKind::Complement:
      return structurally_equal(a.inner(), b.inner());
    case NodeKind::Union:
    case NodeKind::Intersection:
      return lists_equal(a.members(), b.members());
    case NodeKind::Dict: {
      // Dict equality requires equal field lists and then the same clauses in the same order.
      if (!fields_equal(a.fields(), b.fields())) return false;
      auto ca = a.clauses();
      auto cb = b.clauses();
      if (ca.size() != cb.size()) return false;
      for (size_t i = 0; i < ca.size(); ++i)
        if (!clauses_equal(ca[i], cb[i])) return false;
      return true;
    }
    case NodeKind::Object:
      return fields_equal(a.attributes(), b.attributes());
    case NodeKind::Refined:
      return structurally_equal(a.base(), b.base()) &&
             constraints_equal(a.constraints(), b.constraints());
    default:
      return true;  // kinds 0-7: the Anything flag is ignored
  }
}

// Kinds order by enum value, e.g. Int (4) sorts before Union (12), whatever their contents; the
// identical-words shortcut then answers 0 without recursion.
int compare(const Node& a, const Node& b) noexcept {
  if (a.kind() != b.kind()) return int(a.kind()) < int(b.kind()) ? -1 : 1;
  if (a.flag() == b.flag() && a.index() == b.index() && a.first_payload() == b.first_payload() &&
      a.second_payload() == b.second_payload())
    return 0;  // the very same shared payloads
  switch (a.kind()) {
    case NodeKind::Literal:
    case NodeKind::Instance:
    case NodeKind::BackEdge:
    case NodeKind::Placeholder:
      return three_way(a.index(), b.index());
    case NodeKind::Sequence:
      return compare_sequences(a, b);
    case NodeKind::Set:
      // A mutable set sorts before a frozen one.
      if (a.is_frozen() != b.is_frozen()) return a.is_frozen() ? 1 : -1;
      return compare(a.element(), b.element());
    case NodeKind::Complement:
      return compare(a.inner(), b.inner());
    case NodeKind::Union:
    case NodeKind::Intersection:
      return compare_lists(a.members(), b.members(), compare);
    case NodeKind::Dict:
      // Fields decide before clauses; both are compared as lists, so a shorter list sorts first on
      // a common prefix.
      if (int c = compare_lists(a.fields(), b.fields(), compare_fields)) return c;
      return compare_lists(a.clauses(), b.clauses(), compare_clauses);
    case NodeKind::Object:
      return compare_lists(a.attributes(), b.attributes(), compare_fields);
    case NodeKind::Refined:
      // Base first, then constraints, using the same list rule.
      if (int c = compare(a.base(), b.base())) return c;
      return compare_lists(a.constraints(), b.constraints(), compare_constraints);
    default:
      // The payload-free kinds compare equal within a kind, matching structurally_equal, which
      // ignores the Anything flag.
      return 0;
  }
}

}  // namespace tarnwick::ir
