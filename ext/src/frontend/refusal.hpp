// Refusals: how the frontend reports a spec it will not build. Most texts
// quote the offending object through `spec_text` first. Each function sets
// the Python exception and returns std::nullopt, so a reader writes
// `return refuse(...)`. A fatal signal raised while quoting (an interrupt in
// a `repr`) is raised instead of the refusal, so it is never lost.
#pragma once

#include <optional>
#include <string_view>

#include "py/python.hpp"

namespace tarnwick::frontend {

// `exception_type`(message).
std::nullopt_t raise_message(PyObject* exception_type, std::string_view message);

// NotImplementedError(message).
std::nullopt_t refuse(std::string_view message);

// NotImplementedError(spec_text(quoted) + text).
std::nullopt_t refuse_quoting(PyObject* quoted, std::string_view text);
// NotImplementedError(before + spec_text(quoted) + after).
std::nullopt_t refuse_quoting(std::string_view before, PyObject* quoted, std::string_view after);

// `exception_type`(before + spec_text(quoted) + after).
std::nullopt_t raise_quoting(PyObject* exception_type, std::string_view before, PyObject* quoted,
                             std::string_view after);

// The texts that follow the quoted spec in refusals shared by several forms.
inline constexpr std::string_view kForwardReference =
    " is a forward reference, and a schema is built from the types themselves: resolve the "
    "annotation first with typing.get_type_hints(..., include_extras=True), or write the type "
    "rather than its name";
inline constexpr std::string_view kTypingConstruct =
    " is a typing construct, not a value: a type variable, ParamSpec, TypeVarTuple, or special "
    "form (such as Final or ClassVar) cannot be a schema; use a concrete type";

}  // namespace tarnwick::frontend
