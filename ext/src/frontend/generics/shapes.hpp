// The node shapes of the container forms: a sequence (list or tuple) as a
// fixed prefix followed by an optional repeating tail, and a set or frozen
// set of one element schema, with their parts interned. The bare builtin
// containers are these shapes with the unmarked anything node everywhere.
#pragma once

#include <optional>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::frontend {

ir::Node sequence_node(bool is_tuple, std::vector<ir::Node> prefix, std::optional<ir::Node> tail);
ir::Node set_node(bool is_frozen, ir::Node element);

}  // namespace tarnwick::frontend
