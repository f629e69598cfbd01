// Terms and a scripted describer for the descriptor tests: constants and
// classes are registered under pool indices, as the extension's Oracle would
// describe them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "descr/describer.hpp"
#include "ir/interning.hpp"
#include "ir/node.hpp"

namespace tarnwick::descr::testing {

using ir::Node;
using ir::NodeKind;

// A Describer answered from two maps that its builder methods fill. Constants and classes draw
// from one index counter, so each pool index names at most one of them. The returned Node carries
// that index, and the descriptor builder's calls back through describe_constant and describe_class
// find what was registered.
class ScriptedDescriber : public Describer {
 public:
  // An index that was never registered, or that was registered by cls, yields a default
  // ConstantDescription, the same value literal_unknown stores.
  ConstantDescription describe_constant(ir::PoolIndex index) override {
    auto found = constants_.find(index);
    return found == constants_.end() ? ConstantDescription{} : found->second;
  }
  // Unlike describe_constant, an unregistered index gives nullopt rather than a default value, so
  // callers can tell a missing class apart.
  std::optional<ClassDescription> describe_class(ir::PoolIndex index) override {
    auto found = classes_.find(index);
    if (found == classes_.end()) return std::nullopt;
    return found->second;
  }

  // Each literal_* method sets one tag and its matching payload field, then stores the result
  // under a fresh index. On a fresh describer, literal_int(5) and then literal_bool(true) get
  // indices 0 and 1.
  Node literal_int(int64_t v) {
    ConstantDescription c = tagged(ConstantDescription::Tag::Int);
    c.integer = v;
    return add(std::move(c));
  }
  Node literal_bool(bool b) {
    ConstantDescription c = tagged(ConstantDescription::Tag::Bool);
    c.boolean = b;
    return add(std::move(c));
  }
  Node literal_float(double d) {
    ConstantDescription c = tagged(ConstantDescription::Tag::Float);
    c.real = d;
    return add(std::move(c));
  }
  Node literal_str(std::string s) {
    ConstantDescription c = tagged(ConstantDescription::Tag::Str);
    c.bytes = std::move(s);
    return add(std::move(c));
  }
  Node literal_none() { return add(tagged(ConstantDescription::Tag::None)); }
  // Stores a description with no tag set, so describe_constant gives the same answer for this
  // index as for an unregistered one.
  Node literal_unknown() { return add(ConstantDescription{}); }
  // A constant's pool index, for bounds and divisors.
  uint64_t int_constant(int64_t v) { return literal_int(v).index(); }
  // The literal node is dropped and only its index is kept, but the description stays in
  // constants_ for later describe_constant calls.
  uint64_t float_constant(double d) { return literal_float(d).index(); }

  // A class deriving from `bases` (ids of earlier classes), of builtin `kind`.
  Node cls(std::vector<Node> bases = {}, KindClass kind = KindClass::Unknown, bool closed = false) {
    ClassDescription c;
    // Class ids count separately from pool indices: the first class gets id 0 even if constants
    // already took indices 0 to 2.
    c.id = next_class_id_++;
    // The class's own id always comes first in its mro.
    c.mro.push_back(c.id);
    // Base mros are appended in the order the bases are given, skipping ids already present. With
    // A=[0], B(A)=[1,0] and C(A)=[2,0], D(B,C) starts as [3], B adds 1 and 0, and C adds only 2,
    // giving [3,1,0,2]. classes_.at throws std::out_of_range for a base that cls did not create.
    for (const Node& base : bases)
      for (uint32_t id : classes_.at(base.index()).mro)
        if (std::find(c.mro.begin(), c.mro.end(), id) == c.mro.end()) c.mro.push_back(id);
    c.kind = kind;
    c.closed = closed;
    // The class takes its pool index from the counter it shares with constants.
    const uint64_t index = next_index_++;
    classes_[index] = c;
    // The returned instance node can be passed as a base to later cls calls, which read its index
    // back.
    return Node::instance(index);
  }

 private:
  // A default description whose only change is the tag.
  static ConstantDescription tagged(ConstantDescription::Tag tag) {
    ConstantDescription c;
    c.tag = tag;
    return c;
  }
  // Stores the description under the next shared index and returns a literal node carrying that
  // index.
  Node add(ConstantDescription c) {
    const uint64_t index = next_index_++;
    constants_[index] = std::move(c);
    return Node::literal(index);
  }
  std::map<uint64_t, ConstantDescription> constants_;
  std::map<uint64_t, ClassDescription> classes_;
  // Shared by constants and classes, so no index is used twice.
  uint64_t next_index_ = 0;
  uint32_t next_class_id_ = 0;
};

inline Node scalar(NodeKind kind) { return Node::scalar(kind); }
inline Node Int() { return scalar(NodeKind::Int); }
inline Node Str() { return scalar(NodeKind::Str); }
inline Node Bool() { return scalar(NodeKind::Bool); }
inline Node Float() { return scalar(NodeKind::Float); }
inline Node Bytes() { return scalar(NodeKind::Bytes); }
inline Node Any() { return Node::anything(); }
inline Node None() { return Node::nothing(); }
// The members are interned as a list, and the union node holds that interned list.
inline Node any_of(std::vector<Node> members) { return Node::union_of(ir::intern_node_list(std::move(members))); }
inline Node all_of(std::vector<Node> members) { return Node::intersection_of(ir::intern_node_list(std::move(members))); }
inline Node negation(Node inner) { return Node::complement(ir::intern_node(std::move(inner))); }
// A list is a non-tuple sequence with an empty prefix, and its item is placed in the
// repeated-element slot.
inline Node list_of(Node item) { return Node::sequence(false, ir::empty_node_list(), ir::intern_node(std::move(item))); }
// A tuple has fixed items and a default NodeRef in the slot where list_of puts its item.
inline Node tuple_of(std::vector<Node> items) { return Node::sequence(true, ir::intern_node_list(std::move(items)), ir::NodeRef()); }
inline Node tuple_with_tail(std::vector<Node> items, Node tail) {
  return Node::sequence(true, ir::intern_node_list(std::move(items)), ir::intern_node(std::move(tail)));
}
inline Node set_of(Node element) { return Node::set(false, ir::intern_node(std::move(element))); }
// Fields are required unless the caller passes false.
inline ir::Field field(std::string_view name, Node node, bool required = true) {
  return ir::Field{ir::make_text(name), std::move(node), required};
}
inline Node record(std::vector<ir::Field> fields, std::vector<ir::Clause> clauses = {}) {
  return Node::dict(ir::intern_field_list(std::move(fields)), ir::intern_clause_list(std::move(clauses)));
}
inline Node object(std::vector<ir::Field> attributes) { return Node::object(ir::intern_field_list(std::move(attributes))); }

// bound and length build the same Constraint and differ only in the name of the number. The text
// part is left empty.
inline ir::Constraint bound(ir::ConstraintKind kind, uint64_t value) { return ir::Constraint{kind, value, ir::Text()}; }
inline ir::Constraint length(ir::ConstraintKind kind, uint64_t n) { return ir::Constraint{kind, n, ir::Text()}; }
// A regex constraint carries the pattern in its text and 0 as its number.
inline ir::Constraint pattern(std::string_view p) { return ir::Constraint{ir::ConstraintKind::Regex, 0, ir::make_text(p)}; }
inline Node refined(Node base, std::vector<ir::Constraint> constraints) {
  return Node::refined(ir::intern_node(std::move(base)), ir::make_constraint_list(std::move(constraints)));
}

}  // namespace tarnwick::descr::testing
