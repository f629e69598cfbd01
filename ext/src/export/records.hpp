// The schema of a `Dict` node: declared fields as `properties`/`required`,
// and the keys no field declares governed by the clauses. One clause that
// admits every key becomes `additionalProperties`; otherwise each clause's
// keys become a pattern (key_patterns.hpp) that leaves the declared names
// out, and since an undeclared entry is admitted when any clause admits both
// its key and its value, every combination of clauses a key can fall under
// gets its own pattern whose schema is the union of those clauses' values.
#pragma once

#include "export/exporter.hpp"

namespace tarnwick::schema_export {

py::Owned record_schema(Exporter& exporter, const ir::Node& dict);

}  // namespace tarnwick::schema_export
