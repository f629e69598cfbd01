// The JSON Schema export of a sealed schema: one pass over the term that
// builds the Python dicts of a draft 2020-12 document accepting exactly the
// JSON documents `is_valid_json` accepts.
//
// Definitions become `$defs` entries named by their index and back edges
// `$ref`s to them. A back edge only puts its definition on a work list (once);
// each listed body is exported after the walk that met it, not inside it. So
// a recursive schema is walked once and the depth of the walk is the depth of
// one tree, which sealing bounds, however long a chain of definitions is.
// Kinds no JSON document can match (bytes, tuples, sets, classes no JSON
// value is an instance of) export as `false`; a node whose JSON documents
// JSON Schema cannot state exactly raises ValueError (refusal.hpp). The one
// inherent difference, numbers with an integral value written with a
// fraction, is described in value_classes.hpp.
#pragma once

#include <string>
#include <vector>

#include "ir/schema.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::schema_export {

class Exporter {
 public:
  explicit Exporter(const ir::Schema& schema) : schema_(schema), exported_(schema.definitions.size(), false) {}

  // The document: "$schema", the root's keywords and "$defs". Null with an
  // exception set.
  py::Owned document();

  // The schema (a dict or a bool) of one node. Null with an exception set.
  py::Owned node(const ir::Node& node);

  // The constant at `index` (borrowed; never null in a sealed schema).
  PyObject* constant(ir::PoolIndex index) const { return schema_.pool.at(index); }

  // The annotation text of `node`, for messages.
  std::string describe(const ir::Node& node) const;

 private:
  py::Owned back_edge(ir::DefinitionIndex index);
  bool export_pending_definitions();  // false with an exception set
  void unlist_since(size_t count);     // drops the definitions listed after the first `count`
  py::Owned intersection(const ir::Node& node);

  const ir::Schema& schema_;
  std::vector<bool> exported_;                 // listed for export already
  std::vector<ir::DefinitionIndex> pending_;  // listed, not yet exported
  py::Owned definitions_;  // name -> schema, made on the first back edge
};

}  // namespace tarnwick::schema_export
