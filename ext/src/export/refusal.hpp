// The one rule for a node whose JSON documents JSON Schema cannot state
// exactly: the export stops with ValueError naming the node and the reason,
// so a returned document never widens or narrows the set silently.
#pragma once

#include <string_view>

#include "py/owned.hpp"

namespace tarnwick::schema_export {

// Raises ValueError "{what} has no exact JSON Schema form: {why}" and
// returns null.
py::Owned refuse(std::string_view what, std::string_view why);

}  // namespace tarnwick::schema_export
