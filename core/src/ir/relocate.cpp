// Relocation of a node into another schema's pool and definitions.
#include "ir/relocate.hpp"

#include <cstdlib>
#include <vector>

#include "ir/interning.hpp"
#include "ir/rewrite.hpp"

namespace tarnwick::ir {
namespace {

// Node indices and constraint values both go through this one mapping, so an index past the map
// fails the same way for both.
PoolIndex mapped(std::span<const PoolIndex> pool_map, PoolIndex index) {
  if (pool_map.empty()) return index;
  if (index >= pool_map.size()) std::abort();  // broken schema: an internal defect
  return pool_map[index];
}

// Only constraints that hold a pool index are mapped. If every one maps to itself, the result is
// std::nullopt, so the caller keeps sharing the existing list.
std::optional<ConstraintList> relocate_constraints(std::span<const Constraint> constraints,
                                                   std::span<const PoolIndex> pool_map) {
  if (pool_map.empty()) return std::nullopt;
  bool changed = false;
  std::vector<Constraint> result(constraints.begin(), constraints.end());
  for (Constraint& c : result) {
    if (!c.holds_pool_index()) continue;
    PoolIndex target = mapped(pool_map, c.value);
    changed |= target != c.value;
    c.value = target;
  }
  if (!changed) return std::nullopt;
  return make_constraint_list(std::move(result));
}

}  // namespace

std::optional<Node> relocate(const Node& node, std::span<const PoolIndex> pool_map,
                             uint64_t definition_offset) {
  // This check runs at every level. With no map and no offset no node can change, so the walk
  // stops at once.
  if (pool_map.empty() && definition_offset == 0) return std::nullopt;
  switch (node.kind()) {
    case NodeKind::Literal:
    case NodeKind::Instance: {
      PoolIndex target = mapped(pool_map, node.index());
      // An index that maps to itself leaves the node shared. With map {2, 0, 1}, Literal(1)
      // becomes Literal(0).
      if (target == node.index()) return std::nullopt;
      return node.kind() == NodeKind::Literal ? Node::literal(target) : Node::instance(target);
    }
    case NodeKind::BackEdge:
      if (definition_offset == 0) return std::nullopt;
      // With 3 definitions already present, BackEdge(1) becomes BackEdge(4).
      return Node::back_edge(node.index() + definition_offset);
    case NodeKind::Refined: {
      std::optional<Node> base = relocate(node.base(), pool_map, definition_offset);
      std::optional<ConstraintList> constraints = relocate_constraints(node.constraints(), pool_map);
      if (!base && !constraints) return std::nullopt;
      // Refined is handled here because rewrite_children keeps its constraint list untouched, and
      // the pool indices in that list need mapping too. Whichever of the base or the list is
      // unchanged is reused by reference.
      return Node::refined(base ? intern_node(std::move(*base)) : node.first_child_ref(),
                           constraints ? std::move(*constraints) : node.constraint_list());
    }
    default:
      // Every other kind rebuilds only the children that changed.
      return rewrite_children(node, [&](const Node& child) {
        return relocate(child, pool_map, definition_offset);
      });
  }
}

Node relocated(const Node& node, std::span<const PoolIndex> pool_map, uint64_t definition_offset) {
  std::optional<Node> result = relocate(node, pool_map, definition_offset);
  return result ? std::move(*result) : node;
}

}  // namespace tarnwick::ir
