// `read_record_literal`: a dict literal as a closed record. A string key
// declares a field (optional when it ends in "?", which is dropped from the
// name); any other key declares a catch-all clause for the keys no field
// names. Values are read in value position, so `{"a": "x"}` requires the
// string "x" under `a`.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// `literal` is a dict (or dict subclass instance).
std::optional<ir::Node> read_record_literal(PyObject* literal, BuildContext& context);

}  // namespace tarnwick::frontend
