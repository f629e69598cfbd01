// Construction, copying and payload access of `Node`.
#include "ir/node.hpp"

#include <cstring>

namespace tarnwick::ir {

// Copies each byte of the view into a newly created shared char array through the element callback
// and hands that array to Text::adopt, so the returned Text is built from the bytes and keeps no
// pointer into the caller's view.
Text make_text(std::string_view bytes) {
  return Text::adopt(TextArray::create(bytes.size(), [&](size_t i) { return bytes[i]; }));
}

// Reached from the destructor only when at least one payload word is set; each non-null payload
// gets exactly one release, balancing the retain made by the copy constructor or the reference a
// constructor took over.
void Node::release_payloads() noexcept {
  if (first_) first_->release();
  if (second_) second_->release();
}

// The flag only records how Anything was spelled; structural equality and the order both ignore
// it, so the two spellings compare equal.
Node Node::anything(bool spelled_any) {
  Node node(NodeKind::Anything);
  node.flag_ = spelled_any ? 1 : 0;
  return node;
}

// Stores the headers without retaining them: the callers pass pointers from detach(), so the node
// takes over the references those Refs held, and the destructor later releases them.
Node Node::with_payloads(NodeKind kind, uint8_t flag, SharedHeader* first, SharedHeader* second) {
  Node node(kind);
  node.flag_ = flag;
  node.first_ = first;
  node.second_ = second;
  return node;
}

// An empty tail detaches to a null second payload, which tail() reports as nullptr.
Node Node::sequence(bool is_tuple, NodeList prefix, NodeRef tail) {
  return with_payloads(NodeKind::Sequence, is_tuple ? 1 : 0, prefix.detach(), tail.detach());
}

Node Node::set(bool is_frozen, NodeRef element) {
  return with_payloads(NodeKind::Set, is_frozen ? 1 : 0, element.detach(), nullptr);
}

Node Node::dict(FieldList fields, ClauseList clauses) {
  return with_payloads(NodeKind::Dict, 0, fields.detach(), clauses.detach());
}

Node Node::union_of(NodeList members) {
  return with_payloads(NodeKind::Union, 0, members.detach(), nullptr);
}

Node Node::intersection_of(NodeList members) {
  return with_payloads(NodeKind::Intersection, 0, members.detach(), nullptr);
}

Node Node::complement(NodeRef inner) {
  return with_payloads(NodeKind::Complement, 0, inner.detach(), nullptr);
}

Node Node::object(FieldList attributes) {
  return with_payloads(NodeKind::Object, 0, attributes.detach(), nullptr);
}

Node Node::refined(NodeRef base, ConstraintList constraints) {
  return with_payloads(NodeKind::Refined, 0, base.detach(), constraints.detach());
}

}  // namespace tarnwick::ir
