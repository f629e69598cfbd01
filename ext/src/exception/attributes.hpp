// The six documented attributes of a raised error — `code`, `path`,
// `message`, `expected`, `value` and `errors` — built from its violations:
// the scalar ones from the first violation (the fallback violation when
// there is none), `errors` as one JSON-ready dict per violation.
#pragma once

#include <optional>
#include <span>

#include "errors/violation.hpp"
#include "py/python.hpp"

namespace tarnwick::exception {

enum class Attribute { Code, Path, Message, Expected, Value, Errors };

// The attribute `name` (a str) denotes, if it is one of the six.
std::optional<Attribute> attribute_named(PyObject* name);

// The value answered when no violations are behind the error: () for `path`
// and `errors`, "" for the others. A new reference, or null with an exception set.
PyObject* empty_attribute(Attribute attribute);

// A new reference, or null with an exception set. May throw std::bad_alloc.
PyObject* build_attribute(Attribute attribute, std::span<const errors::Violation> violations);

}  // namespace tarnwick::exception
