// Reachability pruning, measurement and the size-bound checks of sealing.
#include "ir/seal.hpp"

#include <limits>
#include <optional>

#include "ir/limits.hpp"
#include "ir/recursion.hpp"
#include "ir/rewrite.hpp"

namespace tarnwick::ir {
namespace {

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

std::vector<bool> reachable_definitions(const Node& root, const std::vector<Node>& definitions) {
  std::vector<bool> marked(definitions.size(), false);
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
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

void prune_unreachable(Node& root, std::vector<Node>& definitions) {
  std::vector<bool> marked = reachable_definitions(root, definitions);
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

}  // namespace

TermSize measure(const Node& tree) {
  TermSize size;
  std::vector<const Node*> level{&tree};
  std::vector<const Node*> next;
  while (!level.empty()) {
    ++size.depth;
    next.clear();
    for (const Node* node : level) {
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

std::variant<Schema, SealError> seal(ConstantPool pool, std::vector<Node> definitions, Node root) {
  prune_unreachable(root, definitions);
  TermSize total = measure(root);
  for (const Node& definition : definitions) {
    TermSize size = measure(definition);
    total.depth = std::max(total.depth, size.depth);
    total.nodes = saturating_add(total.nodes, size.nodes);
    total.unresolved |= size.unresolved;
  }
  if (total.depth > MAX_SCHEMA_DEPTH) return SealError{depth_message(total.depth)};
  if (definitions.size() > MAX_DEFINITIONS) return SealError{definitions_message(definitions.size())};
  if (total.nodes > MAX_SCHEMA_NODES) return SealError{nodes_message(total.nodes)};
  if (total.unresolved) return SealError{kPlaceholderMessage};
  pool.drop_index();
  return Schema{std::move(pool), std::move(definitions), std::move(root)};
}

}  // namespace tarnwick::ir
