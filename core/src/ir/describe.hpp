// The words the error model uses for a node: its description ("int",
// "list", ...) and its error code ("int_type", "list_type", ...). A Refined
// node answers with its base's words.
#pragma once

#include <string_view>

#include "ir/node.hpp"

namespace tarnwick::ir {

std::string_view describe(const Node& node) noexcept;
std::string_view error_code(const Node& node) noexcept;

}  // namespace tarnwick::ir
