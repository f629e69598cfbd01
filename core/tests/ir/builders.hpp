// Small helpers that spell terms compactly in the tests.
#pragma once

#include <vector>

#include "ir/constant_pool.hpp"
#include "ir/constructors.hpp"
#include "ir/interning.hpp"
#include "ir/node.hpp"

namespace tarnwick::ir::testing {

inline Node Int() { return Node::scalar(NodeKind::Int); }
inline Node Str() { return Node::scalar(NodeKind::Str); }
inline Node Bytes() { return Node::scalar(NodeKind::Bytes); }
inline Node NoneT() { return Node::scalar(NodeKind::NoneType); }
inline Node list_of(Node tail) { return Node::sequence(false, empty_node_list(), intern_node(std::move(tail))); }
inline Node tuple_of(std::vector<Node> prefix) {
  return Node::sequence(true, intern_node_list(std::move(prefix)), NodeRef());
}
inline Node union_of(std::vector<Node> nodes) { return join(std::move(nodes), {}); }
inline Node refined(Node base, std::vector<Constraint> constraints) {
  return Node::refined(intern_node(std::move(base)), make_constraint_list(std::move(constraints)));
}
inline Constraint bound(ConstraintKind kind, uint64_t value) { return Constraint{kind, value, Text()}; }
inline Field field(std::string_view name, Node node, bool required = true) {
  return Field{make_text(name), std::move(node), required};
}

// The handle operations of the test program: they count the live references
// in `live_handles()`. Installed once, as the extension installs its own.
inline int& live_handles() {
  static int count = 0;
  return count;
}
inline void install_counting_handles() {
  install_handle_ops({[](Handle) { ++live_handles(); }, [](Handle) { --live_handles(); }});
}

}  // namespace tarnwick::ir::testing
