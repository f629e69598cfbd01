// `TypingNames`: the interpreter objects the frontend compares specs against
// by identity (typing forms, builtins, the typing helper functions), loaded
// together on the first build and then shared by every thread for the life of
// the process. Names an interpreter version lacks are null, and every test
// that uses one is skipped. The record also carries the interned attribute
// names the frontend reads, so recognising a spec costs no string creation.
#pragma once

#include <vector>

#include "py/python.hpp"

namespace tarnwick::frontend {

struct TypingNames {
  // TypeVar, ParamSpec, TypeVarTuple, _SpecialForm: those that exist, in order.
  std::vector<PyObject*> constructs;

  // Required entries (never null once loaded).
  PyObject* any = nullptr;
  PyObject* union_type = nullptr;
  PyObject* literal = nullptr;
  PyObject* get_origin = nullptr;
  PyObject* get_args = nullptr;
  PyObject* get_type_hints = nullptr;
  PyObject* object = nullptr;
  PyObject* enum_class = nullptr;
  PyObject* callable = nullptr;
  PyObject* ellipsis = nullptr;

  // Optional entries (null when the interpreter lacks them).
  PyObject* union_form = nullptr;
  PyObject* optional_form = nullptr;
  PyObject* never = nullptr;
  PyObject* no_extra_items = nullptr;
  PyObject* no_return = nullptr;
  PyObject* type_alias_type = nullptr;
  PyObject* forward_ref = nullptr;
  PyObject* required = nullptr;
  PyObject* not_required = nullptr;
  PyObject* read_only = nullptr;
  PyObject* unpack = nullptr;
  PyObject* frozendict = nullptr;

  // The classes of typing's own generic aliases (typing._GenericAlias,
  // _LiteralGenericAlias, _UnionGenericAlias), kept only where the class has
  // no `__metadata__`: their instances keep `__origin__` and `__args__` in
  // their dict and answer every other dunder with AttributeError, so a
  // build can read them directly. Null when absent.
  std::vector<PyObject*> plain_alias_classes;

  // Interned attribute names.
  PyObject* metadata_name = nullptr;       // "__metadata__"
  PyObject* origin_name = nullptr;         // "__origin__"
  PyObject* args_name = nullptr;           // "__args__"
  PyObject* supertype_name = nullptr;      // "__supertype__"
  PyObject* value_name = nullptr;          // "__value__"
  PyObject* required_keys_name = nullptr;  // "__required_keys__"
  PyObject* fields_name = nullptr;         // "_fields"
  PyObject* is_protocol_name = nullptr;    // "_is_protocol"
  PyObject* is_runtime_protocol_name = nullptr;  // "_is_runtime_protocol"
  PyObject* unpacked_name = nullptr;       // "__unpacked__"
};

// The process-wide record, loading it on first use; null with the
// interpreter's exception set when a required entry fails to load (the next
// call tries again). Every pointer is a strong reference kept for the life of
// the process.
const TypingNames* typing_names();

}  // namespace tarnwick::frontend
