// The schema of a `Literal` constant. A literal matches a document only
// when the parsed value has exactly the constant's type, so the constants of
// JSON's own types become `const` and every other constant (an enum member,
// bytes, a tuple, a str subclass) matches no document and becomes `false`.
#pragma once

#include "export/exporter.hpp"

namespace tarnwick::schema_export {

py::Owned literal_schema(Exporter& exporter, PyObject* constant);

}  // namespace tarnwick::schema_export
