// The validator hash: SipHash-1-3 with a zero key over a canonical stream of
// the root and the definitions. Multisets (union members, clauses,
// constraints) contribute the wrapping sum of their items' own hashes, so the
// value does not depend on their stored order.

#include "ir/siphash.hpp"
#include "validator/schema_equality.hpp"

namespace tarnwick::validator {
namespace {

using ir::Node;
using ir::NodeKind;
using ir::SipHasher13;

// Feeds a canonical byte stream for one node tree into a hasher, resolving constants through the
// pool it was built with. The stream mirrors what `SchemaPair::nodes_equal` compares, so equal
// schemas write equal streams.
class StreamWriter {
 public:
  explicit StreamWriter(const ir::ConstantPool& pool) : pool_(pool) {}

  void node(SipHasher13& h, const Node& n) const {
    // Every node starts with its kind tag, so nodes of different kinds with identical payloads
    // still hash differently.
    h.write_u64(uint64_t(n.kind()));
    switch (n.kind()) {
      case NodeKind::Literal:
      case NodeKind::Instance:
        constant(h, n.index());
        break;
      case NodeKind::Sequence:
        // The tuple flag and prefix count come first, and a presence byte comes before the
        // optional tail, so `[a]` with tail `b` and `[a, b]` with no tail produce different
        // streams.
        h.write_u64(n.is_tuple());
        h.write_u64(n.prefix().size());
        for (const Node& item : n.prefix()) node(h, item);
        h.write_byte(n.tail() ? 1 : 0);
        if (n.tail()) node(h, *n.tail());
        break;
      case NodeKind::Set:
        h.write_u64(n.is_frozen());
        node(h, n.element());
        break;
      case NodeKind::Complement:
        node(h, n.inner());
        break;
      case NodeKind::Dict:
        fields(h, n.fields());
        h.write_u64(n.clauses().size());
        // Each clause is hashed in a fresh hasher and the results are added. Clause order
        // therefore does not change the value, matching the multiset comparison in equality.
        h.write_u64(sum_of(n.clauses(), [&](SipHasher13& item, const ir::Clause& c) {
          node(item, c.key);
          node(item, c.value);
        }));
        break;
      case NodeKind::Union:
      case NodeKind::Intersection:
        // The member count is written beside the order-free sum, so a multiset and the same
        // multiset with one more item whose hash is 0 still differ.
        h.write_u64(n.members().size());
        h.write_u64(sum_of(n.members(), [&](SipHasher13& item, const Node& m) { node(item, m); }));
        break;
      case NodeKind::Object:
        fields(h, n.attributes());
        break;
      case NodeKind::Refined:
        node(h, n.base());
        h.write_u64(n.constraints().size());
        h.write_u64(sum_of(n.constraints(), [&](SipHasher13& item, const ir::Constraint& c) {
          constraint(item, c);
        }));
        break;
      case NodeKind::BackEdge:
        // The raw definition index is hashed, in agreement with equality comparing back edges by
        // index.
        h.write_u64(n.index());
        break;
      default:
        break;  // kinds 0-7 and Placeholder: the tag alone
    }
  }

 private:
  // hash(constant) then hash(type(constant)); a part whose hash raises is left out.
  void constant(SipHasher13& h, ir::PoolIndex index) const {
    // A missing pooled object contributes nothing.
    PyObject* object = pool_.at(index);
    if (!object) return;
    Py_hash_t value = PyObject_Hash(object);
    if (value == -1 && PyErr_Occurred()) PyErr_Clear();
    else h.write_u64(uint64_t(value));
    // Hashing the type separates constants such as `1` and `True`, which equality keeps apart by
    // exact type although their values hash alike.
    Py_hash_t type_value = PyObject_Hash(reinterpret_cast<PyObject*>(Py_TYPE(object)));
    if (type_value == -1 && PyErr_Occurred()) PyErr_Clear();
    else h.write_u64(uint64_t(type_value));
  }

  void fields(SipHasher13& h, std::span<const ir::Field> list) const {
    h.write_u64(list.size());
    for (const ir::Field& f : list) {
      // The 0xFF byte ends the name, so a name does not run together with the bytes written after
      // it.
      h.write(f.name_view());
      h.write_byte(0xFF);
      h.write_byte(f.required ? 1 : 0);
      node(h, f.node);
    }
  }

  void constraint(SipHasher13& h, const ir::Constraint& c) const {
    h.write_u64(uint64_t(c.kind));
    if (c.kind == ir::ConstraintKind::Regex) {
      h.write(ir::view(c.pattern));
      h.write_byte(0xFF);
    } else if (c.kind == ir::ConstraintKind::MinLen || c.kind == ir::ConstraintKind::MaxLen) {
      // Length bounds are plain numbers, not pool indices, so they are written directly.
      h.write_u64(c.value);
    } else {
      constant(h, c.value);
    }
  }

  template <typename T, typename Write>
  static uint64_t sum_of(std::span<const T> items, Write&& write) {
    uint64_t sum = 0;
    for (const T& item : items) {
      SipHasher13 fresh;
      write(fresh, item);
      sum += fresh.finish();
    }
    return sum;
  }

  const ir::ConstantPool& pool_;
};

}  // namespace

// The root goes first, then the definition count, then each definition in index order.
Py_hash_t schema_hash(const ir::Schema& schema) {
  StreamWriter writer(schema.pool);
  SipHasher13 h;
  writer.node(h, schema.root);
  h.write_u64(schema.definitions.size());
  for (const Node& definition : schema.definitions) writer.node(h, definition);
  auto value = Py_hash_t(h.finish());
  // CPython reserves -1 as the error value of `tp_hash`, so a real -1 is mapped to -2.
  return value == -1 ? -2 : value;
}

}  // namespace tarnwick::validator
