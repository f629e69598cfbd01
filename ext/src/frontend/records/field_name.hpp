// Field names of records and objects: the UTF-8 text of a `str`. A name
// holding a lone surrogate has no such text and is refused, since a field
// name is compared against the keys of values and printed in messages.
#pragma once

#include <optional>

#include "ir/node.hpp"
#include "py/python.hpp"

namespace tarnwick::frontend {

// `name` must be a str (or subclass instance). std::nullopt with ValueError
// set when it cannot be encoded.
std::optional<std::string_view> field_name_text(PyObject* name);

// The field of `node` named by `text`.
ir::Field make_field(std::string_view text, ir::Node node, bool required);

}  // namespace tarnwick::frontend
