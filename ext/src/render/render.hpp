// Rendering a schema as the annotation text that builds it (a validator's
// repr). Never fails: every interpreter error becomes a fallback text.
#pragma once

#include <string>

#include "ir/schema.hpp"

namespace tarnwick::render {

std::string render_schema(const ir::Schema& schema);

}  // namespace tarnwick::render
