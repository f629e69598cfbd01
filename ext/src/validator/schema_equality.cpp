// Pool-aware structural equality of two schemas.
#include "validator/schema_equality.hpp"

#include <vector>

namespace tarnwick::validator {
namespace {

using ir::Node;
using ir::NodeKind;

// Pairs the two schemas' pools so that each side's pool indices are resolved against its own pool.
struct SchemaPair {
  const ir::ConstantPool& left;
  const ir::ConstantPool& right;

  // Same object, or exactly the same type and `a == b` true; errors discarded.
  bool constants_equal(ir::PoolIndex i, ir::PoolIndex j) const {
    // A missing object on either side compares unequal.
    PyObject* a = left.at(i);
    PyObject* b = right.at(j);
    if (!a || !b) return false;
    if (a == b) return true;
    // Exact type is required, so `1` and `True`, or `1` and `1.0`, are different constants even
    // though Python's `==` says they are equal.
    if (Py_TYPE(a) != Py_TYPE(b)) return false;
    int equal = PyObject_RichCompareBool(a, b, Py_EQ);
    if (equal < 0) {
      PyErr_Clear();
      return false;
    }
    return equal == 1;
  }

  // Each left item matched to a distinct, still unmatched right item. The
  // scan starts at the first unmatched one, so lists in the same order (the
  // usual case: both sorted by pool position) cost one pass.
  template <typename T, typename Equal>
  bool multiset_equal(std::span<const T> a, std::span<const T> b, Equal&& equal) const {
    // First-fit matching. With a = [x, y] and b = [y, x], x scans from 0 and takes b[1]; y then
    // scans from 0 and takes b[0].
    if (a.size() != b.size()) return false;
    std::vector<bool> used(b.size(), false);
    size_t first_unused = 0;
    for (const T& item : a) {
      while (first_unused < b.size() && used[first_unused]) ++first_unused;
      bool matched = false;
      for (size_t k = first_unused; k < b.size() && !matched; ++k) {
        if (!used[k] && equal(item, b[k])) used[k] = matched = true;
      }
      if (!matched) return false;
    }
    return true;
  }

  // Fields are compared position by position, so unlike clauses their order matters; name,
  // requiredness and node must all agree.
  bool fields_equal(std::span<const ir::Field> a, std::span<const ir::Field> b) const {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      if (a[k].name_view() != b[k].name_view() || a[k].required != b[k].required ||
          !nodes_equal(a[k].node, b[k].node))
        return false;
    }
    return true;
  }

  bool constraint_equal(const ir::Constraint& a, const ir::Constraint& b) const {
    if (a.kind != b.kind) return false;
    // The length bounds store a plain number, Regex stores pattern text, and every other kind
    // stores a pool index that is compared as a constant.
    if (a.kind == ir::ConstraintKind::MinLen || a.kind == ir::ConstraintKind::MaxLen)
      return a.value == b.value;
    if (a.kind == ir::ConstraintKind::Regex) return ir::view(a.pattern) == ir::view(b.pattern);
    return constants_equal(a.value, b.value);
  }

  bool nodes_equal(const Node& a, const Node& b) const {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
      case NodeKind::Literal:
      case NodeKind::Instance:
        return constants_equal(a.index(), b.index());
      case NodeKind::Sequence: {
        // A tuple never equals a list, and prefixes must have the same length before they are
        // compared item by item.
        if (a.is_tuple() != b.is_tuple() || a.prefix().size() != b.prefix().size()) return false;
        for (size_t k = 0; k < a.prefix().size(); ++k)
          if (!nodes_equal(a.prefix()[k], b.prefix()[k])) return false;
        // A tail on one side only is unequal; no tail on either side is equal.
        if (!a.tail() || !b.tail()) return !a.tail() && !b.tail();
        return nodes_equal(*a.tail(), *b.tail());
      }
      case NodeKind::Set:
        return a.is_frozen() == b.is_frozen() && nodes_equal(a.element(), b.element());
      case NodeKind::Complement:
        return nodes_equal(a.inner(), b.inner());
      case NodeKind::Dict:
        return fields_equal(a.fields(), b.fields()) &&
               multiset_equal(a.clauses(), b.clauses(), [&](const ir::Clause& x, const ir::Clause& y) {
                 return nodes_equal(x.key, y.key) && nodes_equal(x.value, y.value);
               });
      case NodeKind::Union:
      case NodeKind::Intersection:
        return multiset_equal(a.members(), b.members(),
                              [&](const Node& x, const Node& y) { return nodes_equal(x, y); });
      case NodeKind::Object:
        return fields_equal(a.attributes(), b.attributes());
      case NodeKind::Refined:
        return nodes_equal(a.base(), b.base()) &&
               multiset_equal(a.constraints(), b.constraints(),
                              [&](const ir::Constraint& x, const ir::Constraint& y) {
                                return constraint_equal(x, y);
                              });
      case NodeKind::BackEdge:
      case NodeKind::Placeholder:
        // Back edges and placeholders compare by raw index. This is sound because `schemas_equal`
        // compares definitions position by position.
        return a.index() == b.index();
      default:
        return true;  // kinds 0-7; the Any spelling is ignored
    }
  }
};

}  // namespace

// Cheap checks come first: the definition counts, then the roots, then each definition against the
// one at the same index.
bool schemas_equal(const ir::Schema& a, const ir::Schema& b) {
  if (a.definitions.size() != b.definitions.size()) return false;
  SchemaPair pair{a.pool, b.pool};
  if (!pair.nodes_equal(a.root, b.root)) return false;
  for (size_t i = 0; i < a.definitions.size(); ++i)
    if (!pair.nodes_equal(a.definitions[i], b.definitions[i])) return false;
  return true;
}

}  // namespace tarnwick::validator
