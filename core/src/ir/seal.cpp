// Reachability pruning, measurement and the size-bound checks of sealing.
#include "ir/seal.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ir/child_groups.hpp"
#include "ir/limits.hpp"
#include "ir/recursion.hpp"
#include "ir/rewrite.hpp"

namespace tarnwick::ir {
namespace {

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The occurrences a plain walk visits before it gives way to a walk that
// enters each shared child list once. Every term within the node bound fits,
// so only a term far past it pays for the memo.
constexpr uint64_t kPlainWalkBudget = 4 * MAX_SCHEMA_NODES;

// Marks the definitions reachable from `root`, visiting every occurrence;
// std::nullopt once more than `budget` nodes were visited.
std::optional<std::vector<bool>> reachable_within(const Node& root, const std::vector<Node>& definitions,
                                                  uint64_t budget) {
  std::vector<bool> marked(definitions.size(), false);
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    if (budget-- == 0) return std::nullopt;
    const Node* node = stack.back();
    stack.pop_back();
    if (node->kind() == NodeKind::BackEdge) {
      uint64_t i = node->index();
      if (i < definitions.size() && !marked[i]) {
        marked[i] = true;
        stack.push_back(&definitions[i]);
      }
      continue;
    }
    for_each_child(*node, [&](const Node& child) { stack.push_back(&child); });
  }
  return marked;
}

// The same marks, entering each shared child list once.
std::vector<bool> reachable_once_per_list(const Node& root, const std::vector<Node>& definitions) {
  std::vector<bool> marked(definitions.size(), false);
  std::unordered_set<const void*> entered;
  std::vector<const Node*> nodes{&root};
  std::vector<ChildGroup> groups;
  while (!nodes.empty() || !groups.empty()) {
    if (nodes.empty()) {
      ChildGroup group = groups.back();
      groups.pop_back();
      for (size_t i = 0; i < group.size(); ++i) nodes.push_back(&group[i]);
      continue;
    }
    const Node* node = nodes.back();
    nodes.pop_back();
    if (node->kind() == NodeKind::BackEdge) {
      uint64_t i = node->index();
      if (i < definitions.size() && !marked[i]) {
        marked[i] = true;
        nodes.push_back(&definitions[i]);
      }
      continue;
    }
    for_each_child_group(*node, [&](ChildGroup group) {
      if (entered.insert(group.identity()).second) groups.push_back(group);
    });
  }
  return marked;
}

std::vector<bool> reachable_definitions(const Node& root, const std::vector<Node>& definitions) {
  if (definitions.empty()) return {};  // most schemas: nothing to look for
  if (auto marked = reachable_within(root, definitions, kPlainWalkBudget)) return std::move(*marked);
  return reachable_once_per_list(root, definitions);
}

std::optional<Node> renumber(const Node& node, const std::vector<uint64_t>& new_index) {
  if (node.kind() == NodeKind::BackEdge) {
    uint64_t i = node.index();
    if (i >= new_index.size() || new_index[i] == i) return std::nullopt;
    return Node::back_edge(new_index[i]);
  }
  return rewrite_children(node, [&](const Node& child) { return renumber(child, new_index); });
}

Node renumbered(const Node& node, const std::vector<uint64_t>& new_index) {
  std::optional<Node> result = renumber(node, new_index);
  return result ? std::move(*result) : node;
}

// Renumbers the back edges to the `marked` definitions and drops the others.
void keep_marked(Node& root, std::vector<Node>& definitions, const std::vector<bool>& marked) {
  std::vector<uint64_t> new_index(definitions.size());
  uint64_t kept = 0;
  for (size_t i = 0; i < definitions.size(); ++i) new_index[i] = marked[i] ? kept++ : i;
  if (kept == definitions.size()) return;
  std::vector<Node> survivors;
  survivors.reserve(kept);
  for (size_t i = 0; i < definitions.size(); ++i)
    if (marked[i]) survivors.push_back(renumbered(definitions[i], new_index));
  root = renumbered(root, new_index);
  definitions = std::move(survivors);
}

// Sums node counts and keeps the larger depth: of siblings, or of the trees
// of one schema.
void add(TermSize& total, const TermSize& part) {
  total.depth = std::max(total.depth, part.depth);
  total.nodes = saturating_add(total.nodes, part.nodes);
  total.unresolved |= part.unresolved;
}

// The measure of each shared child list met so far, keyed by its identity:
// a list shared by many parents is measured once, so the cost of measuring
// follows the distinct subterms while the result still counts occurrences.
class Measurer {
 public:
  TermSize tree(const Node& root) {
    settle(root);
    return node_size(root);
  }

 private:
  // Measures every child list below `root`, children before parents, with
  // an explicit work list.
  void settle(const Node& root) {
    std::vector<ChildGroup> pending;
    push_unmeasured(root, pending);
    while (!pending.empty()) {
      ChildGroup group = pending.back();
      if (measured_.count(group.identity())) {
        pending.pop_back();
        continue;
      }
      size_t before = pending.size();
      for (size_t i = 0; i < group.size(); ++i) push_unmeasured(group[i], pending);
      if (pending.size() != before) continue;  // its children's lists first
      TermSize total;
      for (size_t i = 0; i < group.size(); ++i) add(total, node_size(group[i]));
      measured_.emplace(group.identity(), total);
      pending.pop_back();
    }
  }

  void push_unmeasured(const Node& node, std::vector<ChildGroup>& pending) const {
    for_each_child_group(node, [&](ChildGroup group) {
      if (!measured_.count(group.identity())) pending.push_back(group);
    });
  }

  // One node over its measured child lists.
  TermSize node_size(const Node& node) const {
    TermSize size;
    size.depth = 1;
    size.nodes = node.kind() == NodeKind::Refined ? 1 + node.constraints().size() : 1;
    size.unresolved = node.kind() == NodeKind::Placeholder && !is_active(node.index());
    for_each_child_group(node, [&](ChildGroup group) {
      const TermSize& children = measured_.at(group.identity());
      size.depth = std::max(size.depth, 1 + children.depth);
      size.nodes = saturating_add(size.nodes, children.nodes);
      size.unresolved |= children.unresolved;
    });
    return size;
  }

  std::unordered_map<const void*, TermSize> measured_;
};

std::string depth_message(uint64_t depth) {
  return "schema nesting is too deep: this validator reaches " + std::to_string(depth) +
         " levels of nesting, past the limit of " + std::to_string(MAX_SCHEMA_DEPTH) +
         ". A validator this deep comes from building in an unbounded loop; checking it would "
         "risk a native stack overflow. Express structural recursion with recursive(...) instead "
         "of nesting schemas.";
}

std::string definitions_message(uint64_t count) {
  return "schema holds too many recursive definitions: this validator has " + std::to_string(count) +
         " of them, past the limit of " + std::to_string(MAX_DEFINITIONS) +
         ". A validator with this many comes from chaining recursive schemas in an unbounded loop; "
         "rendering or deciding it would risk a native stack overflow.";
}

std::string nodes_message(uint64_t nodes) {
  return "schema is too large: this validator spans " + std::to_string(nodes) +
         " nodes, past the limit of " + std::to_string(MAX_SCHEMA_NODES) +
         ". A schema this large comes from combining a validator with itself in an unbounded "
         "loop, which doubles its size each step; building it would exhaust memory.";
}

constexpr const char* kPlaceholderMessage =
    "schema holds an unresolved recursive placeholder: the validator a recursive(...) builder "
    "receives stands for the schema being defined and is only meaningful inside that call. Build "
    "the schema that uses it inside the builder, and use the validator recursive(...) returns "
    "outside.";

// Depth, nodes and placeholders of one tree, level by level over every
// occurrence; std::nullopt once more than `budget` nodes were visited.
std::optional<TermSize> measure_within(const Node& tree, uint64_t& budget) {
  // The levels below a root with children start with room for a record of a
  // few dozen fields, so they do not regrow level after level; a leaf
  // allocates only its own level.
  constexpr size_t kFirstLevelCapacity = 64;
  size_t root_width = 0;
  for_each_child(tree, [&](const Node&) { ++root_width; });
  const size_t capacity = root_width == 0 ? 1 : std::max(root_width, kFirstLevelCapacity);
  TermSize size;
  std::vector<const Node*> level;
  std::vector<const Node*> next;
  level.reserve(capacity);
  if (root_width) next.reserve(capacity);
  level.push_back(&tree);
  while (!level.empty()) {
    ++size.depth;
    next.clear();
    for (const Node* node : level) {
      if (budget-- == 0) return std::nullopt;
      uint64_t weight = 1;
      if (node->kind() == NodeKind::Refined) weight += node->constraints().size();
      if (node->kind() == NodeKind::Placeholder && !is_active(node->index())) size.unresolved = true;
      size.nodes = saturating_add(size.nodes, weight);
      for_each_child(*node, [&](const Node& child) { next.push_back(&child); });
    }
    std::swap(level, next);
  }
  return size;
}

// The measure of the root and the marked definitions together.
TermSize measure_kept(const Node& root, const std::vector<Node>& definitions, const std::vector<bool>& marked) {
  uint64_t budget = kPlainWalkBudget;
  std::optional<TermSize> total = measure_within(root, budget);
  for (size_t i = 0; total && i < definitions.size(); ++i) {
    if (!marked[i]) continue;
    std::optional<TermSize> size = measure_within(definitions[i], budget);
    if (size) add(*total, *size);
    else total.reset();
  }
  if (total) return *total;
  Measurer measurer;
  TermSize sum = measurer.tree(root);
  for (size_t i = 0; i < definitions.size(); ++i)
    if (marked[i]) add(sum, measurer.tree(definitions[i]));
  return sum;
}

}  // namespace

TermSize measure(const Node& tree) {
  uint64_t budget = kPlainWalkBudget;
  if (std::optional<TermSize> size = measure_within(tree, budget)) return *size;
  return Measurer().tree(tree);
}

std::variant<Schema, SealError> seal(ConstantPool pool, std::vector<Node> definitions, Node root) {
  std::vector<bool> marked = reachable_definitions(root, definitions);
  // Renumbering changes no size, so the kept trees are measured first and a
  // refused term is never rewritten.
  TermSize total = measure_kept(root, definitions, marked);
  uint64_t kept = uint64_t(std::count(marked.begin(), marked.end(), true));
  if (total.depth > MAX_SCHEMA_DEPTH) return SealError{depth_message(total.depth)};
  if (kept > MAX_DEFINITIONS) return SealError{definitions_message(kept)};
  if (total.nodes > MAX_SCHEMA_NODES) return SealError{nodes_message(total.nodes)};
  if (total.unresolved) return SealError{kPlaceholderMessage};
  keep_marked(root, definitions, marked);
  pool.stand_alone();
  return Schema{std::move(pool), std::move(definitions), std::move(root)};
}

}  // namespace tarnwick::ir
