// The sealed term as plain Python tuples, read by code outside the extension
// that needs the structure of a schema rather than its answers (the
// hypothesis strategies of `tarnwick.strategies` build members from it).
//
// Each node is a tuple whose first item names its kind; its children follow
// the one child order of every traversal (ir/node.hpp), so a position in the
// tuple tree is also a path the extension can follow back (node_at.hpp):
//
//   ("anything",) ("nothing",) ("none",) ("bool",) ("int",) ("float",)
//   ("str",) ("bytes",)
//   ("literal", value)             ("instance", cls)
//   ("list" | "tuple", (prefix...), tail or None)
//   ("set" | "frozenset", element)
//   ("dict", ((name, required, node)...), ((key, value)...))
//   ("object", ((name, required, node)...))
//   ("union" | "intersection", (member...))   ("complement", inner)
//   ("refined", base, ((constraint, argument)...))
//   ("ref", definition index)
//
// Constraint names are "ge", "gt", "le", "lt", "min_length", "max_length",
// "multiple_of", "predicate" and "pattern"; their argument is the pooled
// object, the length or the pattern text. A subterm shared inside the schema
// is one tuple object, so the tuples stay as small as the term.
#pragma once

#include "ir/schema.hpp"
#include "py/python.hpp"

namespace tarnwick::introspect {

// (root, (definition...)): a new reference, or null with an error set.
PyObject* term_tuples(const ir::Schema& schema);

}  // namespace tarnwick::introspect
