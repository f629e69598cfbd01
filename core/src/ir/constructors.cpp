// Join, meet, complement and the record/mapping/object constructors.
#include "ir/constructors.hpp"

#include <algorithm>
#include <vector>

#include "ir/interning.hpp"
#include "ir/order.hpp"
#include "ir/rewrite.hpp"

namespace tarnwick::ir {
namespace {

// Per-thread free list of working buffers, so building a union in a loop
// allocates only the interned member list.
class BufferLease {
 public:
  BufferLease() {
    auto& pool = free_list();
    if (!pool.empty()) {
      buffer_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~BufferLease() {
    buffer_.clear();
    free_list().push_back(std::move(buffer_));
  }
  std::vector<Node>& operator*() noexcept { return buffer_; }
  std::vector<Node>* operator->() noexcept { return &buffer_; }

 private:
  static std::vector<std::vector<Node>>& free_list() {
    thread_local std::vector<std::vector<Node>> buffers;
    return buffers;
  }
  std::vector<Node> buffer_;
};

// Sorts a few members by insertion, which allocates nothing (a stable sort:
// a member moves only past members ordered after it).
template <typename Less>
void insertion_sort(std::vector<Node>& nodes, size_t first_descent, Less less) {
  for (size_t i = first_descent; i < nodes.size(); ++i) {
    if (!less(nodes[i], nodes[i - 1])) continue;
    Node moving = std::move(nodes[i]);
    size_t j = i;
    do {
      nodes[j] = std::move(nodes[j - 1]);
      --j;
    } while (j > 0 && less(moving, nodes[j - 1]));
    nodes[j] = std::move(moving);
  }
}

// Sorts by the total order, equal members kept in their given order. Members
// mostly arrive as a few runs already in order (each spliced member list is
// sorted), so a few runs are merged rather than the whole sorted again:
// joining a large union with one more member costs one merge. Members
// already in order, and the few of a small union, are sorted with no buffer.
void sort_members(std::vector<Node>& nodes) {
  constexpr size_t kMostRunsMerged = 32;
  constexpr size_t kMostInsertionSorted = 8;
  auto less = [](const Node& a, const Node& b) { return compare(a, b) < 0; };
  size_t first_descent = 1;
  while (first_descent < nodes.size() && !less(nodes[first_descent], nodes[first_descent - 1])) ++first_descent;
  if (first_descent == nodes.size()) return;
  if (nodes.size() <= kMostInsertionSorted) {
    insertion_sort(nodes, first_descent, less);
    return;
  }
  std::vector<size_t> run_bounds{0};
  for (size_t i = first_descent; i < nodes.size(); ++i) {
    if (!less(nodes[i], nodes[i - 1])) continue;
    if (run_bounds.size() > kMostRunsMerged) {
      std::stable_sort(nodes.begin(), nodes.end(), less);
      return;
    }
    run_bounds.push_back(i);
  }
  run_bounds.push_back(nodes.size());
  while (run_bounds.size() > 2) {  // merge neighbouring runs pairwise
    std::vector<size_t> merged{0};
    for (size_t r = 0; r + 2 < run_bounds.size(); r += 2) {
      std::inplace_merge(nodes.begin() + run_bounds[r], nodes.begin() + run_bounds[r + 1],
                         nodes.begin() + run_bounds[r + 2], less);
      merged.push_back(run_bounds[r + 2]);
    }
    if (run_bounds.size() % 2 == 0) merged.push_back(run_bounds.back());  // an odd run out, carried over
    run_bounds = std::move(merged);
  }
}

void sort_and_deduplicate(std::vector<Node>& nodes) {
  if (nodes.size() < 2) return;
  sort_members(nodes);
  auto last = std::unique(nodes.begin(), nodes.end(),
                          [](const Node& kept, const Node& next) { return structurally_equal(kept, next); });
  nodes.erase(last, nodes.end());
}

}  // namespace

bool is_pure(const Node& root, std::span<const Node> definitions) {
  std::vector<const Node*> stack{&root};
  std::vector<bool> entered(definitions.size(), false);
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    switch (node->kind()) {
      case NodeKind::Instance:
      case NodeKind::Placeholder:
        return false;
      case NodeKind::Refined:
        for (const Constraint& c : node->constraints())
          if (c.kind == ConstraintKind::Predicate) return false;
        break;
      case NodeKind::BackEdge: {
        uint64_t i = node->index();
        if (i >= definitions.size()) return false;
        if (!entered[i]) {
          entered[i] = true;
          stack.push_back(&definitions[i]);
        }
        continue;
      }
      default:
        break;
    }
    for_each_child(*node, [&](const Node& child) { stack.push_back(&child); });
  }
  return true;
}

namespace {

bool has_complementary_pair(std::span<const Node> members, std::span<const Node> definitions) {
  for (const Node& member : members) {
    if (member.kind() != NodeKind::Complement) continue;
    const Node& inner = member.inner();
    for (const Node& other : members)  // purity walks definitions: test it last
      if (structurally_equal(other, inner) && is_pure(inner, definitions)) return true;
  }
  return false;
}

// The members once sorted and deduplicated, as one node of kind `flattened`
// (or the lone member, or what a complementary pair makes them).
Node combined_members(std::vector<Node>& members, std::span<const Node> definitions, NodeKind absorbing,
                      NodeKind identity, NodeKind flattened) {
  sort_and_deduplicate(members);
  if (has_complementary_pair(members, definitions))
    return absorbing == NodeKind::Anything ? Node::anything() : Node::nothing();
  if (members.empty()) return identity == NodeKind::Nothing ? Node::nothing() : Node::anything();
  if (members.size() == 1) return std::move(members.front());
  NodeList list = intern_node_list_moving(members);
  return flattened == NodeKind::Union ? Node::union_of(std::move(list))
                                      : Node::intersection_of(std::move(list));
}

// Shared body of join and meet; `absorbing` ends the scan, `identity` is
// skipped, members of `flattened` are spliced in (once per shared member
// list: repeating an operand changes neither a union nor an intersection).
// Operands that are all plain members (`A | B` of two classes, the
// constants of a Literal) are combined where they are, with no lease of a
// working buffer.
Node combine(std::vector<Node>& nodes, std::span<const Node> definitions, NodeKind absorbing,
             NodeKind identity, NodeKind flattened) {
  const bool all_plain = std::none_of(nodes.begin(), nodes.end(), [&](const Node& node) {
    return node.kind() == absorbing || node.kind() == identity || node.kind() == flattened;
  });
  if (all_plain) return combined_members(nodes, definitions, absorbing, identity, flattened);
  BufferLease buffer;
  std::vector<const void*> spliced;  // member lists already spliced in: once is enough
  for (Node& node : nodes) {
    if (node.kind() == absorbing) return absorbing == NodeKind::Anything ? node : Node::nothing();
    if (node.kind() == identity) continue;
    if (node.kind() == flattened) {
      if (std::find(spliced.begin(), spliced.end(), node.first_payload()) != spliced.end()) continue;
      spliced.push_back(node.first_payload());
      for (const Node& member : node.members()) buffer->push_back(member);
    } else {
      buffer->push_back(std::move(node));
    }
  }
  return combined_members(*buffer, definitions, absorbing, identity, flattened);
}

}  // namespace

bool has_pure_complementary_pair(std::span<const Node> members, std::span<const Node> definitions) {
  return has_complementary_pair(members, definitions);
}

Node sorted_members(NodeKind kind, std::vector<Node> members) {
  sort_and_deduplicate(members);
  NodeList list = intern_node_list(std::move(members));
  return kind == NodeKind::Union ? Node::union_of(std::move(list))
                                 : Node::intersection_of(std::move(list));
}

Node join(std::vector<Node> nodes, std::span<const Node> definitions) {
  return combine(nodes, definitions, NodeKind::Anything, NodeKind::Nothing, NodeKind::Union);
}

Node meet(std::vector<Node> nodes, std::span<const Node> definitions) {
  return combine(nodes, definitions, NodeKind::Nothing, NodeKind::Anything, NodeKind::Intersection);
}

Node complement_node(Node node) {
  switch (node.kind()) {
    case NodeKind::Anything:
      return Node::nothing();
    case NodeKind::Nothing:
      return Node::anything();
    case NodeKind::Complement:
      return node.inner();  // double negation; the inner node's children stay shared
    default:
      return Node::complement(intern_node(std::move(node)));
  }
}

Node make_object(std::vector<Field> fields) {
  std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
    return compare_names(a.name_view(), b.name_view()) < 0;
  });
  return Node::object(intern_field_list(std::move(fields)));
}

Node make_record(std::vector<Field> fields, std::vector<Clause> clauses) {
  const auto by_name = [](const Field& a, const Field& b) {
    return compare_names(a.name_view(), b.name_view()) < 0;
  };
  // Records are mostly written in name order already; checking is cheaper
  // than the sort's buffer and merges.
  if (!std::is_sorted(fields.begin(), fields.end(), by_name)) std::stable_sort(fields.begin(), fields.end(), by_name);
  return make_record_in_name_order(std::move(fields), std::move(clauses));
}

Node make_record_in_name_order(std::vector<Field> fields, std::vector<Clause> clauses) {
  std::stable_sort(clauses.begin(), clauses.end(),
                   [](const Clause& a, const Clause& b) { return compare_clauses(a, b) < 0; });
  clauses.erase(std::unique(clauses.begin(), clauses.end(), clauses_equal), clauses.end());
  return Node::dict(intern_field_list(std::move(fields)), intern_clause_list(std::move(clauses)));
}

Node make_mapping(Node key, Node value) {
  return Node::dict(empty_field_list(), make_single_clause_list(Clause{std::move(key), std::move(value)}));
}

}  // namespace tarnwick::ir
