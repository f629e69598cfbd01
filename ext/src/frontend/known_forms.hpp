// Known forms: the types of specs whose reading `build_node` can decide without
// asking the interpreter the questions of the general order of recognition.
// A constant of an exact builtin scalar type (str, int, float, bytes, bool)
// is a literal; a builtin generic alias over a builtin container
// (`list[str]`), a `X | Y` union and typing's own generic aliases
// (`Literal[...]`, `Optional[...]`, `typing.List[...]`) are generic forms
// whose origin and arguments sit in known places. For each, the answer is
// exactly the one the general order gives — none of these can carry
// `__metadata__` or be a class, an alias or a NewType — it is only reached
// without calling `typing.get_origin`/`get_args` or raising and discarding
// AttributeErrors, which dominate the cost of compiling a record otherwise.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "frontend/typing_names.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// Whether `spec` is a constant of an exact builtin scalar type (str, int,
// float, bytes, bool), which `build_node` reads as its literal.
bool is_scalar_constant(PyObject* spec);

// Sets `known` and returns the node (or std::nullopt with an exception set)
// when `spec` is a known form; leaves `known` false otherwise.
std::optional<ir::Node> read_known_form(PyObject* spec, const TypingNames& names, BuildContext& context,
                                        bool& known);

}  // namespace tarnwick::frontend
