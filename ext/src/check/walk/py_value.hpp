// `PyValue`: the value adapter of the walk for Python objects (the concept is
// described in walk.hpp). Scalar kinds are read from the type's flags, so no
// user code runs for them; lists and tuples are read from their storage, so
// a subclass overriding `__len__`, `__iter__` or `__getitem__` is checked by
// what it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/walk/context.hpp"
#include "check/walk/json_value_sets.hpp"
#include "check/walk/native_constraints.hpp"
#include "check/walk/python_object.hpp"
#include "errors/value_text.hpp"
#include "ir/node.hpp"
#include "py/owned.hpp"

namespace tarnwick::check {

struct PyValue {
  PyObject* object;  // borrowed: whoever hands it to the walk keeps it alive

  const void* identity() const noexcept { return object; }

  // The scalar kinds Anything .. Bytes.
  bool has_kind(ir::NodeKind kind) const noexcept {
    switch (kind) {
      case ir::NodeKind::Anything: return true;
      case ir::NodeKind::NoneType: return object == Py_None;
      case ir::NodeKind::Bool: return Py_IS_TYPE(object, &PyBool_Type);
      case ir::NodeKind::Int: return PyLong_Check(object);
      case ir::NodeKind::Float: return PyFloat_Check(object);
      case ir::NodeKind::Str: return PyUnicode_Check(object);
      case ir::NodeKind::Bytes: return PyBytes_Check(object);
      default: return false;
    }
  }

  // An exact int that fits in 64 signed bits.
  bool exact_int64(int64_t& out) const noexcept {
    if (!PyLong_CheckExact(object)) return false;
#if PY_VERSION_HEX >= 0x030C0000
    if (PyUnstable_Long_IsCompact(reinterpret_cast<PyLongObject*>(object))) {  // one digit: no conversion call
      out = int64_t(PyUnstable_Long_CompactValue(reinterpret_cast<PyLongObject*>(object)));
      return true;
    }
#endif
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow != 0) return false;
    out = value;
    return true;
  }

  // The stored length of a builtin str, list, tuple or dict (or of a subclass:
  // the storage is read, as the length constraint reads it).
  bool native_length(std::size_t& out) const noexcept {
    if (PyUnicode_Check(object)) out = std::size_t(PyUnicode_GET_LENGTH(object));
    else if (PyList_Check(object)) out = std::size_t(PyList_GET_SIZE(object));
    else if (PyTuple_Check(object)) out = std::size_t(PyTuple_GET_SIZE(object));
    else if (PyDict_Check(object)) out = std::size_t(PyDict_GET_SIZE(object));
    else return false;
    return true;
  }

  // An exact int within 64 bits or an exact float (a bool or a subclass is not exact).
  bool native_number(NativeNumber& out) const noexcept {
    if (PyFloat_CheckExact(object)) {
      out.is_int = false;
      out.real = PyFloat_AS_DOUBLE(object);
      return true;
    }
    int64_t integer = 0;
    if (!exact_int64(integer)) return false;
    out.is_int = true;
    out.integer = integer;
    return true;
  }

  // The UTF-8 text of an exact str (false for one with a lone surrogate).
  bool exact_text(std::string_view& out, std::string&) const noexcept {
    if (!PyUnicode_CheckExact(object)) return false;
    if (PyUnicode_IS_COMPACT_ASCII(object)) {  // stored as its own UTF-8
      out = std::string_view(static_cast<const char*>(PyUnicode_DATA(object)), size_t(PyUnicode_GET_LENGTH(object)));
      return true;
    }
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (!data) {
      PyErr_Clear();
      return false;
    }
    out = std::string_view(data, size_t(size));
    return true;
  }

  PythonObject python(WalkContext&) const noexcept { return PythonObject::borrowed(object); }

  // The violation's value text; a fatal signal met while rendering aborts the walk.
  std::string text(WalkContext& context) const {
    std::string rendered = errors::value_text(object, context.pending_error);
    context.note_pending();
    return rendered;
  }
};

// The container kinds a value has, for telling which nodes an explanation
// may descend through (set_operators.hpp).
inline bool holds_mapping(const PyValue& value) noexcept { return PyDict_Check(value.object); }
inline bool surely_json_value(const PyValue& value, JsonFloats floats, uint32_t levels) {
  return surely_json_value(value.object, floats, levels);
}
inline bool holds_set(const PyValue& value, bool frozen) noexcept {
  return frozen ? PyFrozenSet_Check(value.object) : PySet_Check(value.object);
}

}  // namespace tarnwick::check
