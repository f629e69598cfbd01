// Relocation: embedding a node of one schema into another by mapping its pool
// indices and shifting its back edges by the number of definitions already
// present. Unchanged when there is nothing to map and no offset.
#pragma once

#include <optional>
#include <span>

#include "ir/node.hpp"

namespace tarnwick::ir {

// `pool_map` empty means pool indices stay. Returns std::nullopt when the node
// is unchanged; an index beyond `pool_map` is an internal defect (aborts), a
// sealed schema never has one.
std::optional<Node> relocate(const Node& node, std::span<const PoolIndex> pool_map,
                             uint64_t definition_offset);

// Relocates, returning the node itself when unchanged.
Node relocated(const Node& node, std::span<const PoolIndex> pool_map, uint64_t definition_offset);

}  // namespace tarnwick::ir
