// Hash-consing of nodes and shared lists through per-thread caches.
//
// Each thread has four caches (nodes, node lists, field lists, clause lists)
// of 1024 slots holding weak references. A probe hashes the candidate
// shallowly (payload identities, never contents), so it costs constant work;
// a hit returns the shared object, a miss allocates and replaces the slot.
// Sharing is likely but never guaranteed: nothing may depend on it.
#pragma once

#include <span>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::ir {

NodeRef intern_node(Node node);
NodeList intern_node_list(std::vector<Node> nodes);
// The same list, moving the nodes out of `nodes` when a new list is made
// (they are left moved-from), so the caller keeps the storage it passed.
NodeList intern_node_list_moving(std::span<Node> nodes);
FieldList intern_field_list(std::vector<Field> fields);
ClauseList intern_clause_list(std::vector<Clause> clauses);

// Constraint lists are never interned.
ConstraintList make_constraint_list(std::vector<Constraint> constraints);
// A one-clause list allocated directly (the list of a mapping).
ClauseList make_single_clause_list(Clause clause);

// Process-wide shared constants.
NodeList empty_node_list();
FieldList empty_field_list();
ClauseList empty_clause_list();
ClauseList open_clause_list();  // the single clause (anything, anything)

}  // namespace tarnwick::ir
