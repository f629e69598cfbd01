// The rewrite convention shared by relocation, substitution and renumbering:
// a rewrite returns a new node or "unchanged" (std::nullopt); a composite node
// is rebuilt only where a child changed, unchanged children stay shared, and
// rebuilt union and intersection members are sorted again and stripped of
// adjacent duplicates (their order depends on the indices rewrites change).
#pragma once

#include <optional>

#include "ir/interning.hpp"
#include "ir/node.hpp"

namespace tarnwick::ir {

using Rewritten = std::optional<Node>;

// Applies `rewrite_child(const Node&) -> Rewritten` to each child of `node`
// and rebuilds it if any changed.
template <typename RewriteChild>
Rewritten rewrite_children(const Node& node, RewriteChild&& rewrite_child);

// A Union or Intersection of `members` after a stable sort by the total order
// and dropping each member equal to the one kept before it (no other folds).
Node sorted_members(NodeKind kind, std::vector<Node> members);

namespace detail {

template <typename Item, typename RewriteItem>
std::optional<std::vector<Item>> rewrite_items(std::span<const Item> items, RewriteItem&& rewrite_item) {
  std::optional<std::vector<Item>> result;
  for (size_t i = 0; i < items.size(); ++i) {
    std::optional<Item> changed = rewrite_item(items[i]);
    if (changed && !result) result.emplace(items.begin(), items.begin() + i);
    if (result) result->push_back(changed ? std::move(*changed) : items[i]);
  }
  return result;
}

}  // namespace detail

template <typename RewriteChild>
Rewritten rewrite_children(const Node& node, RewriteChild&& rewrite_child) {
  auto rewrite_node = [&](const Node& child) -> std::optional<Node> { return rewrite_child(child); };
  auto rewrite_field = [&](const Field& field) -> std::optional<Field> {
    Rewritten changed = rewrite_child(field.node);
    if (!changed) return std::nullopt;
    return Field{field.name, std::move(*changed), field.required};
  };
  auto rewrite_clause = [&](const Clause& clause) -> std::optional<Clause> {
    Rewritten key = rewrite_child(clause.key);
    Rewritten value = rewrite_child(clause.value);
    if (!key && !value) return std::nullopt;
    return Clause{key ? std::move(*key) : clause.key, value ? std::move(*value) : clause.value};
  };
  auto rewrite_one = [&](const Node& child) -> std::optional<NodeRef> {
    Rewritten changed = rewrite_child(child);
    if (!changed) return std::nullopt;
    return intern_node(std::move(*changed));
  };

  switch (node.kind()) {
    case NodeKind::Sequence: {
      auto prefix = detail::rewrite_items(node.prefix(), rewrite_node);
      std::optional<NodeRef> tail;
      if (const Node* t = node.tail()) tail = rewrite_one(*t);
      if (!prefix && !tail) return std::nullopt;
      return Node::sequence(node.is_tuple(),
                            prefix ? intern_node_list(std::move(*prefix)) : node.prefix_list(),
                            tail ? std::move(*tail) : node.tail_ref());
    }
    case NodeKind::Set: {
      auto element = rewrite_one(node.element());
      if (!element) return std::nullopt;
      return Node::set(node.is_frozen(), std::move(*element));
    }
    case NodeKind::Complement: {
      auto inner = rewrite_one(node.inner());
      if (!inner) return std::nullopt;
      return Node::complement(std::move(*inner));
    }
    case NodeKind::Dict: {
      auto fields = detail::rewrite_items(node.fields(), rewrite_field);
      auto clauses = detail::rewrite_items(node.clauses(), rewrite_clause);
      if (!fields && !clauses) return std::nullopt;
      return Node::dict(fields ? intern_field_list(std::move(*fields)) : node.field_list(),
                        clauses ? intern_clause_list(std::move(*clauses)) : node.clause_list());
    }
    case NodeKind::Object: {
      auto fields = detail::rewrite_items(node.attributes(), rewrite_field);
      if (!fields) return std::nullopt;
      return Node::object(intern_field_list(std::move(*fields)));
    }
    case NodeKind::Union:
    case NodeKind::Intersection: {
      auto members = detail::rewrite_items(node.members(), rewrite_node);
      if (!members) return std::nullopt;
      return sorted_members(node.kind(), std::move(*members));
    }
    case NodeKind::Refined: {
      auto base = rewrite_one(node.base());
      if (!base) return std::nullopt;
      return Node::refined(std::move(*base), node.constraint_list());
    }
    default:
      return std::nullopt;
  }
}

}  // namespace tarnwick::ir
