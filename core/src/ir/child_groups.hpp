// The children of a node grouped by the shared list that holds them.
//
// A subterm shared by many parents is one shared list reached many times. A
// walk that needs each distinct subterm once (measuring, reachability) keys
// its memo by a group's identity, so its cost follows the distinct lists
// instead of the occurrences.
#pragma once

#include <cstddef>
#include <span>

#include "ir/node.hpp"

namespace tarnwick::ir {

// One shared list of children: its elements are nodes, fields (their nodes)
// or clauses (their keys, then their values). `identity` is the address of
// the list's storage, the same however the list is reached.
class ChildGroup {
 public:
  static ChildGroup of(std::span<const Node> nodes) { return {Of::Nodes, nodes.data(), nodes.size()}; }
  static ChildGroup of(const Node& one) { return {Of::Nodes, &one, 1}; }
  static ChildGroup of(std::span<const Field> fields) { return {Of::Fields, fields.data(), fields.size()}; }
  static ChildGroup of(std::span<const Clause> clauses) {
    return {Of::Clauses, clauses.data(), clauses.size()};
  }

  const void* identity() const noexcept { return data_; }
  size_t size() const noexcept { return of_ == Of::Clauses ? 2 * count_ : count_; }
  bool empty() const noexcept { return count_ == 0; }
  const Node& operator[](size_t i) const noexcept {
    switch (of_) {
      case Of::Nodes: return static_cast<const Node*>(data_)[i];
      case Of::Fields: return static_cast<const Field*>(data_)[i].node;
      case Of::Clauses: break;
    }
    const Clause& clause = static_cast<const Clause*>(data_)[i / 2];
    return i % 2 ? clause.value : clause.key;
  }

 private:
  enum class Of : unsigned char { Nodes, Fields, Clauses };
  ChildGroup(Of of, const void* data, size_t count) : of_(of), data_(data), count_(count) {}

  Of of_;
  const void* data_;
  size_t count_;
};

// Visits the non-empty groups of `node`'s children; together they hold
// exactly the children of `for_each_child`.
template <typename Visit>
void for_each_child_group(const Node& node, Visit&& visit) {
  auto visit_some = [&](ChildGroup group) {
    if (!group.empty()) visit(group);
  };
  switch (node.kind()) {
    case NodeKind::Sequence:
      visit_some(ChildGroup::of(node.prefix()));
      if (const Node* tail = node.tail()) visit_some(ChildGroup::of(*tail));
      break;
    case NodeKind::Set: visit_some(ChildGroup::of(node.element())); break;
    case NodeKind::Complement: visit_some(ChildGroup::of(node.inner())); break;
    case NodeKind::Refined: visit_some(ChildGroup::of(node.base())); break;
    case NodeKind::Dict:
      visit_some(ChildGroup::of(node.fields()));
      visit_some(ChildGroup::of(node.clauses()));
      break;
    case NodeKind::Union:
    case NodeKind::Intersection: visit_some(ChildGroup::of(node.members())); break;
    case NodeKind::Object: visit_some(ChildGroup::of(node.attributes())); break;
    default: break;
  }
}

}  // namespace tarnwick::ir
