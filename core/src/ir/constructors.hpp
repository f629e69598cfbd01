// The normal-form constructors: every union, intersection, complement,
// record, mapping and object node is made here. They apply only laws that hold
// for every reading of the operands (identities, absorbing elements,
// idempotence, associativity, commutativity, double negation, and the
// excluded middle on pure operands); any fold that needs a decision about
// sets is left in the term for the relation decision.
#pragma once

#include <span>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::ir {

// `definitions` are read only, to look through back edges in the purity test.
Node join(std::vector<Node> nodes, std::span<const Node> definitions);
Node meet(std::vector<Node> nodes, std::span<const Node> definitions);
Node complement_node(Node node);

// A node is pure when nothing reachable from it depends on a class, a user
// callable or an unresolved reference, so `x | not x` is every value.
bool is_pure(const Node& root, std::span<const Node> definitions);
// Whether some member is the complement of another member that is pure.
bool has_pure_complementary_pair(std::span<const Node> members, std::span<const Node> definitions);

Node make_object(std::vector<Field> fields);
Node make_record(std::vector<Field> fields, std::vector<Clause> clauses);
// The same record from fields the caller already holds in increasing name
// order (`compare_names`), which need no sorting or check.
Node make_record_in_name_order(std::vector<Field> fields, std::vector<Clause> clauses);
Node make_mapping(Node key, Node value);

}  // namespace tarnwick::ir
