// The schema of a `Sequence` node. A JSON array is a `list`, so list
// sequences map to `prefixItems`/`items` with the length as
// `minItems`/`maxItems`, and tuple sequences match no document (`false`).
#pragma once

#include "export/exporter.hpp"

namespace tarnwick::schema_export {

py::Owned sequence_schema(Exporter& exporter, const ir::Node& sequence);

}  // namespace tarnwick::schema_export
