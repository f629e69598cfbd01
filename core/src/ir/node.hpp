// The schema term: `Node`, its kinds and its shared payloads.
//
// A node is a small immutable value: an 8-bit kind, an 8-bit flag (used by
// Anything, Sequence and Set), one index word and at most two shared payload
// pointers. Children live behind shared arrays (see shared.hpp), so copying a
// node costs two reference-count increments and never copies a subtree.
// Recursion is expressed only by BackEdge nodes naming a definition.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "ir/shared.hpp"

namespace tarnwick::ir {

enum class NodeKind : uint8_t {
  Anything = 0,
  Nothing = 1,
  NoneType = 2,
  Bool = 3,
  Int = 4,
  Float = 5,
  Str = 6,
  Bytes = 7,
  Literal = 8,
  Sequence = 9,
  Set = 10,
  Dict = 11,
  Union = 12,
  Intersection = 13,
  Complement = 14,
  Instance = 15,
  Object = 16,
  Refined = 17,
  BackEdge = 18,
  Placeholder = 19,
};

using PoolIndex = uint64_t;
using DefinitionIndex = uint64_t;
using PlaceholderId = uint64_t;

class Node;
struct Field;
struct Clause;
struct Constraint;

using NodeArray = SharedArray<Node>;
using FieldArray = SharedArray<Field>;
using ClauseArray = SharedArray<Clause>;
using ConstraintArray = SharedArray<Constraint>;
using TextArray = SharedArray<char>;

using NodeRef = Ref<NodeArray>;  // exactly one node
using NodeList = Ref<NodeArray>;
using FieldList = Ref<FieldArray>;
using ClauseList = Ref<ClauseArray>;
using ConstraintList = Ref<ConstraintArray>;
using Text = Ref<TextArray>;  // shared UTF-8 text (field names, patterns)

Text make_text(std::string_view bytes);
inline std::string_view view(const Text& text) {
  return text ? std::string_view(text->data(), text->size) : std::string_view();
}

class Node {
 public:
  // Copies, moves and drops are inline: building and interning a schema
  // moves nodes through vectors constantly, and most nodes dropped are
  // leaves or moved-from ones, with no payload to release.
  Node() noexcept : kind_(NodeKind::Nothing) {}
  Node(const Node& other) noexcept
      : kind_(other.kind_), flag_(other.flag_), index_(other.index_), first_(other.first_),
        second_(other.second_) {
    if (first_) first_->retain();
    if (second_) second_->retain();
  }
  Node(Node&& other) noexcept
      : kind_(other.kind_), flag_(other.flag_), index_(other.index_),
        first_(std::exchange(other.first_, nullptr)), second_(std::exchange(other.second_, nullptr)) {}
  Node& operator=(Node other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(flag_, other.flag_);
    std::swap(index_, other.index_);
    std::swap(first_, other.first_);
    std::swap(second_, other.second_);
    return *this;
  }
  ~Node() {
    if (first_ || second_) release_payloads();
  }

  // Leaves.
  static Node anything(bool spelled_any = false);
  static Node nothing() { return Node(NodeKind::Nothing); }
  static Node scalar(NodeKind kind) { return Node(kind); }  // NoneType .. Bytes
  static Node literal(PoolIndex index) { return indexed(NodeKind::Literal, index); }
  static Node instance(PoolIndex index) { return indexed(NodeKind::Instance, index); }
  static Node back_edge(DefinitionIndex index) { return indexed(NodeKind::BackEdge, index); }
  static Node placeholder(PlaceholderId id) { return indexed(NodeKind::Placeholder, id); }

  // Composites; the payloads are taken over. `tail` may be empty.
  static Node sequence(bool is_tuple, NodeList prefix, NodeRef tail);
  static Node set(bool is_frozen, NodeRef element);
  static Node dict(FieldList fields, ClauseList clauses);
  static Node union_of(NodeList members);
  static Node intersection_of(NodeList members);
  static Node complement(NodeRef inner);
  static Node object(FieldList attributes);
  static Node refined(NodeRef base, ConstraintList constraints);

  NodeKind kind() const noexcept { return kind_; }
  uint8_t flag() const noexcept { return flag_; }
  bool spelled_any() const noexcept { return flag_ != 0; }
  bool is_tuple() const noexcept { return flag_ != 0; }
  bool is_frozen() const noexcept { return flag_ != 0; }
  // Literal, Instance: pool index; BackEdge: definition; Placeholder: id.
  uint64_t index() const noexcept { return index_; }

  // The payload accessors read the payload words as the given kind has them;
  // asking a node of another kind is a defect, caught in debug builds.
  // Sequence.
  std::span<const Node> prefix() const noexcept { return nodes(of(NodeKind::Sequence)); }
  const Node* tail() const noexcept {
    assert(kind_ == NodeKind::Sequence);
    return second_ ? one(second_) : nullptr;
  }
  // Set.
  const Node& element() const noexcept { return *one(of(NodeKind::Set)); }
  // Complement.
  const Node& inner() const noexcept { return *one(of(NodeKind::Complement)); }
  // Refined.
  const Node& base() const noexcept { return *one(of(NodeKind::Refined)); }
  std::span<const Constraint> constraints() const noexcept;
  // Union, Intersection.
  std::span<const Node> members() const noexcept {
    assert(kind_ == NodeKind::Union || kind_ == NodeKind::Intersection);
    return nodes(first_);
  }
  // Dict (fields), Object (attributes).
  std::span<const Field> fields() const noexcept;
  std::span<const Clause> clauses() const noexcept;
  std::span<const Field> attributes() const noexcept { return fields(); }

  // New strong references to the shared payloads, for rewrites that keep
  // unchanged parts shared.
  NodeList prefix_list() const { return share<NodeArray>(of(NodeKind::Sequence)); }
  NodeRef tail_ref() const {
    assert(kind_ == NodeKind::Sequence);
    return share<NodeArray>(second_);
  }
  NodeRef first_child_ref() const {  // element/inner/base
    assert(kind_ == NodeKind::Set || kind_ == NodeKind::Complement || kind_ == NodeKind::Refined);
    return share<NodeArray>(first_);
  }
  FieldList field_list() const {
    assert(kind_ == NodeKind::Dict || kind_ == NodeKind::Object);
    return share<FieldArray>(first_);
  }
  ClauseList clause_list() const {
    assert(kind_ == NodeKind::Dict);
    return share<ClauseArray>(second_);
  }
  ConstraintList constraint_list() const {
    assert(kind_ == NodeKind::Refined);
    return share<ConstraintArray>(second_);
  }

  // Payload identities, for the shallow hash and shallow equality of interning.
  const void* first_payload() const noexcept { return first_; }
  const void* second_payload() const noexcept { return second_; }

 private:
  explicit Node(NodeKind kind) noexcept : kind_(kind) {}
  void release_payloads() noexcept;
  static Node indexed(NodeKind kind, uint64_t index) {
    Node node(kind);
    node.index_ = index;
    return node;
  }
  static Node with_payloads(NodeKind kind, uint8_t flag, SharedHeader* first, SharedHeader* second);
  // The first payload word, read as a payload of `expected`.
  SharedHeader* of([[maybe_unused]] NodeKind expected) const noexcept {
    assert(kind_ == expected);
    return first_;
  }
  static std::span<const Node> nodes(SharedHeader* header) noexcept {
    if (!header) return {};
    auto* array = static_cast<NodeArray*>(header);
    return {array->data(), array->size};
  }
  static const Node* one(SharedHeader* header) noexcept {
    return static_cast<NodeArray*>(header)->data();
  }
  template <typename T>
  static Ref<T> share(SharedHeader* header) {
    return Ref<T>::share(static_cast<T*>(header));
  }

  NodeKind kind_;
  uint8_t flag_ = 0;
  uint64_t index_ = 0;
  SharedHeader* first_ = nullptr;
  SharedHeader* second_ = nullptr;
};

struct Field {
  Text name;
  Node node;
  bool required = true;
  std::string_view name_view() const noexcept { return view(name); }
};

struct Clause {
  Node key;
  Node value;
};

// Inline: the walk reads a record's fields and clauses on every dict check.
inline std::span<const Field> Node::fields() const noexcept {
  assert(kind_ == NodeKind::Dict || kind_ == NodeKind::Object);
  if (!first_) return {};
  auto* array = static_cast<FieldArray*>(first_);
  return {array->data(), array->size};
}

inline std::span<const Clause> Node::clauses() const noexcept {
  assert(kind_ == NodeKind::Dict);
  if (!second_) return {};
  auto* array = static_cast<ClauseArray*>(second_);
  return {array->data(), array->size};
}

enum class ConstraintKind : uint8_t {
  Ge = 0,
  Gt = 1,
  Le = 2,
  Lt = 3,
  MinLen = 4,
  MaxLen = 5,
  MultipleOf = 6,
  Predicate = 7,
  Regex = 8,
};

struct Constraint {
  ConstraintKind kind = ConstraintKind::Ge;
  uint64_t value = 0;  // PoolIndex for bounds, divisor and predicate; length for MinLen/MaxLen
  Text pattern;        // Regex only
  bool holds_pool_index() const noexcept {
    return kind != ConstraintKind::MinLen && kind != ConstraintKind::MaxLen &&
           kind != ConstraintKind::Regex;
  }
};

// Inline: the walk reads a refinement's constraints on every check of it.
inline std::span<const Constraint> Node::constraints() const noexcept {
  assert(kind_ == NodeKind::Refined);
  if (!second_) return {};
  auto* array = static_cast<ConstraintArray*>(second_);
  return {array->data(), array->size};
}

// The children of a node in the one order every traversal uses: Sequence
// prefix then tail; Set, Complement, Refined their one child; Dict fields then
// each clause's key and value; Union/Intersection members; Object attributes.
template <typename Visit>
void for_each_child(const Node& node, Visit&& visit) {
  switch (node.kind()) {
    case NodeKind::Sequence:
      for (const Node& item : node.prefix()) visit(item);
      if (const Node* tail = node.tail()) visit(*tail);
      break;
    case NodeKind::Set:
      visit(node.element());
      break;
    case NodeKind::Complement:
      visit(node.inner());
      break;
    case NodeKind::Refined:
      visit(node.base());
      break;
    case NodeKind::Dict:
      for (const Field& field : node.fields()) visit(field.node);
      for (const Clause& clause : node.clauses()) {
        visit(clause.key);
        visit(clause.value);
      }
      break;
    case NodeKind::Union:
    case NodeKind::Intersection:
      for (const Node& member : node.members()) visit(member);
      break;
    case NodeKind::Object:
      for (const Field& field : node.attributes()) visit(field.node);
      break;
    default:
      break;
  }
}

// Sequence, Set, Dict and Object: the constructors that guard recursion.
constexpr bool is_structural(NodeKind kind) noexcept {
  return kind == NodeKind::Sequence || kind == NodeKind::Set || kind == NodeKind::Dict ||
         kind == NodeKind::Object;
}

}  // namespace tarnwick::ir
