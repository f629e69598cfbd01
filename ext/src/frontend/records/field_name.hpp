// Field names of records and objects: the UTF-8 text of a `str`. A name
// holding a lone surrogate has no such text and is refused, since a field
// name is compared against the keys of values and printed in messages.
//
// The texts of recently read names are kept per thread (a small cache
// keyed by the name object and checked by content), so compiling the same
// record again shares its name texts instead of allocating them, and the
// interning of field lists can then recognise the whole list as one seen
// before.
#pragma once

#include <optional>
#include <string_view>

#include "ir/node.hpp"
#include "py/python.hpp"

namespace tarnwick::frontend {

// `name` must be a str (or subclass instance). std::nullopt with ValueError
// set when it cannot be encoded.
std::optional<std::string_view> field_name_text(PyObject* name);

// The shared text of `utf8`, the encoding of the str `name`.
ir::Text field_text(PyObject* name, std::string_view utf8);

// The field of `node` named by `utf8`, the encoding of the str `name`.
ir::Field make_field(PyObject* name, std::string_view utf8, ir::Node node, bool required);

}  // namespace tarnwick::frontend
