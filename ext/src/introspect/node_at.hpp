// Finding a subterm again from the position the term tuples gave it: a
// starting point (the root, or a definition) and the child numbers on the
// way down, in the one child order of every traversal (ir/node.hpp).
#pragma once

#include <optional>
#include <span>

#include "ir/schema.hpp"

namespace tarnwick::introspect {

struct Position {
  std::optional<ir::DefinitionIndex> definition;  // absent: the root
  std::span<const uint64_t> path;                 // child numbers
};

// The node at `position`, or null when it names no node of `schema`.
const ir::Node* node_at(const ir::Schema& schema, const Position& position);

}  // namespace tarnwick::introspect
