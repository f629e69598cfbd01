// The expected text of "union_error": "one of: " and the descriptions of a
// union's alternatives, flattened through nested unions and back edges, at
// most 64 of them.
#pragma once

#include <string>

#include "check/walk/context.hpp"

namespace tarnwick::check {

std::string union_alternatives(WalkContext& context, const ir::Node& union_node);

}  // namespace tarnwick::check
