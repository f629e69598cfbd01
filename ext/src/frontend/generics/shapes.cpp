// Sequence and set nodes with interned parts.
#include "frontend/generics/shapes.hpp"

#include <utility>

#include "ir/interning.hpp"

namespace tarnwick::frontend {

ir::Node sequence_node(bool is_tuple, std::vector<ir::Node> prefix, std::optional<ir::Node> tail) {
  // An empty NodeRef marks a sequence with no repeating tail, as for the fixed-length literal [A,
  // B]. Otherwise the tail is interned.
  ir::NodeRef repeated = tail ? ir::intern_node(std::move(*tail)) : ir::NodeRef();
  return ir::Node::sequence(is_tuple, ir::intern_node_list(std::move(prefix)), std::move(repeated));
}

ir::Node set_node(bool is_frozen, ir::Node element) {
  // The element is interned the same way whether the set is frozen or not.
  return ir::Node::set(is_frozen, ir::intern_node(std::move(element)));
}

}  // namespace tarnwick::frontend
