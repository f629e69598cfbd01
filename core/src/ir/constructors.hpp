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

Node make_object(std::vector<Field> fields);
Node make_record(std::vector<Field> fields, std::vector<Clause> clauses);
Node make_mapping(Node key, Node value);

}  // namespace tarnwick::ir
