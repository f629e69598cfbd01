// Term spellings shared by the relation tests.
#pragma once

#include <limits>

#include "builders.hpp"
#include "relation/query.hpp"
#include "scripted_oracle.hpp"

namespace tarnwick::relation::testing {

using namespace ir::testing;
using ir::ConstraintKind;
using ir::Node;
using ir::NodeKind;

// Short spellings for test terms: each wraps one `ir` constructor and moves its argument in, so
// expectations read like the terms they build.
inline Node Bool() { return Node::scalar(NodeKind::Bool); }
inline Node Float() { return Node::scalar(NodeKind::Float); }
inline Node Any() { return Node::anything(); }
inline Node None() { return Node::nothing(); }
inline Node lit(ir::PoolIndex i) { return Node::literal(i); }
inline Node inst(ir::PoolIndex i) { return Node::instance(i); }
inline Node edge(ir::DefinitionIndex i) { return Node::back_edge(i); }
// The intersection is built by `ir::meet` with an empty second argument, so tests get the same
// term that `meet` produces rather than a raw Intersection node.
inline Node both(std::vector<Node> nodes) { return ir::meet(std::move(nodes), {}); }
inline Node neg(Node node) { return ir::complement_node(std::move(node)); }
// The element is interned first, and the set node holds only the interned reference.
inline Node set_of(Node element) { return Node::set(false, ir::intern_node(std::move(element))); }
inline Node tuple_tail(std::vector<Node> prefix, Node tail) {
  return Node::sequence(true, ir::intern_node_list(std::move(prefix)), ir::intern_node(std::move(tail)));
}
inline Node record(std::vector<ir::Field> fields) { return ir::make_record(std::move(fields), {}); }

// One query's world: the scripted constants and the definitions.
struct World {
  ScriptedOracle oracle;
  std::vector<Node> definitions;

  // Every query passes this world's definitions and scripted oracle. A test therefore sets them up
  // once and asks inclusion, emptiness and equivalence of the same nodes.
  Relation inclusion(const Node& sub, const Node& sup) {
    return query_inclusion(sub, sup, definitions, oracle);
  }
  bool empty(const Node& node) { return query_emptiness(node, definitions, oracle); }
  bool equivalent(const Node& a, const Node& b) { return query_equivalence(a, b, definitions, oracle); }
};

}  // namespace tarnwick::relation::testing
