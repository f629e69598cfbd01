// Placeholder ids, the active-placeholder stack, substitution, contractivity
// and the tie of a fixpoint.
#include "ir/recursion.hpp"

#include <algorithm>
#include <atomic>

#include "ir/rewrite.hpp"

namespace tarnwick::ir {
namespace {

std::atomic<PlaceholderId> next_placeholder_id{0};

std::vector<PlaceholderId>& active_stack() {
  thread_local std::vector<PlaceholderId> stack;
  return stack;
}

Node substituted(const Node& node, PlaceholderId id, DefinitionIndex target) {
  std::optional<Node> result = substitute(node, id, target);
  return result ? std::move(*result) : node;
}

// True when `body` reaches BackEdge(target) outside every structural
// constructor, following unguarded back edges into the definitions. A
// structural node guards its whole subtree, so the search never enters one;
// each definition is entered at most once, so the cost is linear in the
// distinct definitions and the native stack stays flat however they chain.
bool reaches_unguarded(const Node& body, DefinitionIndex target, std::span<const Node> definitions) {
  std::vector<const Node*> pending{&body};
  std::vector<bool> entered(definitions.size(), false);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node->kind() == NodeKind::BackEdge) {
      DefinitionIndex i = node->index();
      if (i == target) return true;
      if (i < definitions.size() && !entered[i]) {
        entered[i] = true;
        pending.push_back(&definitions[i]);
      }
      continue;
    }
    if (is_structural(node->kind())) continue;
    for_each_child(*node, [&](const Node& child) { pending.push_back(&child); });
  }
  return false;
}

}  // namespace

PlaceholderId draw_placeholder_id() noexcept {
  return next_placeholder_id.fetch_add(1, std::memory_order_relaxed);
}

void push_active(PlaceholderId id) { active_stack().push_back(id); }

void pop_active() noexcept {
  if (!active_stack().empty()) active_stack().pop_back();
}

bool is_active(PlaceholderId id) noexcept {
  const auto& stack = active_stack();
  return std::find(stack.begin(), stack.end(), id) != stack.end();
}

std::optional<Node> substitute(const Node& node, PlaceholderId id, DefinitionIndex target) {
  if (node.kind() == NodeKind::Placeholder) {
    if (node.index() != id) return std::nullopt;
    return Node::back_edge(target);
  }
  return rewrite_children(node, [&](const Node& child) { return substitute(child, id, target); });
}

bool is_contractive(const Node& body, DefinitionIndex target, std::span<const Node> definitions) {
  return !reaches_unguarded(body, target, definitions);
}

std::optional<Node> tie(std::vector<Node>& definitions, PlaceholderId id, Node body) {
  DefinitionIndex target = definitions.size();
  std::vector<Node> rewritten;
  rewritten.reserve(definitions.size());
  for (const Node& definition : definitions) rewritten.push_back(substituted(definition, id, target));
  body = substituted(body, id, target);
  if (!is_contractive(body, target, rewritten)) return std::nullopt;
  definitions = std::move(rewritten);
  definitions.push_back(std::move(body));
  return Node::back_edge(target);
}

}  // namespace tarnwick::ir
