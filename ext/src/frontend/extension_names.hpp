// `ExtensionNames`: the `typing_extensions` objects that differ from the
// `typing` ones on some interpreters — its own `ReadOnly`, `Required`,
// `NotRequired` and `Unpack` forms and its "no extra items" sentinel. A
// TypedDict made with `typing_extensions` must read exactly as the same
// TypedDict made with `typing`, so wherever the frontend compares against
// one of these `typing` names it also accepts the `typing_extensions` twin.
//
// The module is never imported here: an object can only come from it once
// the program has imported it, so the record is read from `sys.modules` on
// first need and kept from then on. Until then there is nothing to compare.
#pragma once

#include "py/python.hpp"

namespace tarnwick::frontend {

struct ExtensionNames {
  PyObject* required = nullptr;
  PyObject* not_required = nullptr;
  PyObject* read_only = nullptr;
  PyObject* unpack = nullptr;
  PyObject* no_extra_items = nullptr;
};

// The record, or null (with no exception set) while `typing_extensions` has
// not been imported. Entries the module lacks are null.
const ExtensionNames* extension_names();

// `object` is `typing_entry` (when present) or the `typing_extensions`
// entry that `member` selects.
bool is_typing_name(PyObject* object, PyObject* typing_entry, PyObject* ExtensionNames::*member);

}  // namespace tarnwick::frontend
