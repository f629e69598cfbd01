// Python objects from samples.
#include "validator/sample_objects.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnwick::validator {
namespace {

using Kind = descr::Sample::Kind;

// JSON nesting the parser accepts.
constexpr int kJsonDepth = 200;

// Values that fit in int64 go straight to `PyLong_FromLongLong`; this includes 0, which the digit
// loop would otherwise turn into an empty string. Larger values are written out in decimal and
// parsed back. For example, 2^64 becomes "18446744073709551616". Negating in unsigned 128-bit
// arithmetic also covers the most negative value, whose magnitude is 2^127.
py::Owned integer_object(descr::Int128 value) {
  if (value >= INT64_MIN && value <= INT64_MAX) return py::Owned::steal(PyLong_FromLongLong(static_cast<long long>(value)));
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  while (magnitude) {
    // Digits come out least significant first, so each one is inserted at the front.
    digits.insert(digits.begin(), static_cast<char>('0' + int(magnitude % 10)));
    magnitude /= 10;
  }
  if (negative) digits.insert(digits.begin(), '-');
  return py::Owned::steal(PyLong_FromString(digits.c_str(), nullptr, 10));
}

// The items of a container sample as a list; null on error.
py::Owned item_list(const descr::Sample& sample, const ir::ConstantPool& pool) {
  // Items are appended one at a time; the first element that fails ends the build with an empty
  // result, and the partial list is released.
  py::Owned list = py::Owned::steal(PyList_New(0));
  if (!list) return {};
  for (const descr::Sample& item : sample.items) {
    py::Owned o = object_of(item, pool);
    if (!o || PyList_Append(list.get(), o.get()) < 0) return {};
  }
  return list;
}

py::Owned dict_object(const descr::Sample& sample, const ir::ConstantPool& pool) {
  py::Owned dict = py::Owned::steal(PyDict_New());
  if (!dict) return {};
  // Items alternate key, value, key, value. The `i + 1 < size` bound takes whole pairs only: with
  // five items, pairs (0,1) and (2,3) are used and item 4 is not read.
  for (size_t i = 0; i + 1 < sample.items.size(); i += 2) {
    py::Owned key = object_of(sample.items[i], pool);
    // The value is built only when the key succeeded, so the single `!value` test covers a failure
    // of either one.
    py::Owned value = key ? object_of(sample.items[i + 1], pool) : py::Owned();
    // `PyDict_SetItem` fails with an error set for an unhashable key.
    if (!value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) return {};
  }
  return dict;
}

PyObject* pooled(const descr::Sample& sample, const ir::ConstantPool& pool) {
  // Returns a borrowed pool object. A null from the pool is turned into a LookupError so that
  // callers can treat null uniformly as "error set".
  PyObject* object = reinterpret_cast<PyObject*>(pool.at(sample.constant));
  if (!object) PyErr_SetString(PyExc_LookupError, "constant outside the pool");
  return object;
}

// The members of an enumeration class, as a list; null with an error set
// for any other class.
py::Owned enumeration_members(PyObject* cls) {
  // `enum` is imported on every call. `EnumType` is the metaclass of enumeration classes, so the
  // isinstance test below separates enumerations from any other class.
  py::Owned enum_module = py::Owned::steal(PyImport_ImportModule("enum"));
  py::Owned enum_type = enum_module ? py::Owned::steal(PyObject_GetAttrString(enum_module.get(), "EnumType")) : py::Owned();
  if (!enum_type) return {};
  int is_enum = PyObject_IsInstance(cls, enum_type.get());
  if (is_enum < 0) return {};
  if (!is_enum) {
    PyErr_SetString(PyExc_TypeError, "instances of this class are not constructed");
    return {};
  }
  // Iterating an enumeration class yields its members in definition order.
  return py::Owned::steal(PySequence_List(cls));
}

py::Owned class_member(const descr::Sample& sample, const ir::ConstantPool& pool, Py_ssize_t choice) {
  PyObject* cls = pooled(sample, pool);
  py::Owned members = cls ? enumeration_members(cls) : py::Owned();
  if (!members) return {};
  // Asking for the member at index `choice` of an enum with fewer members raises LookupError
  // instead of reading past the list.
  if (choice >= PyList_GET_SIZE(members.get())) {
    PyErr_SetString(PyExc_LookupError, "the enumeration has no such member");
    return {};
  }
  return py::Owned::borrow(PyList_GET_ITEM(members.get(), choice));
}

}  // namespace

Py_ssize_t choices_of(const descr::Sample& sample, const ir::ConstantPool& pool, Py_ssize_t cap) {
  // Every kind except ClassMember stands for exactly one object.
  if (sample.kind != Kind::ClassMember) return 1;
  PyObject* cls = pooled(sample, pool);
  py::Owned members = cls ? enumeration_members(cls) : py::Owned();
  // Any failure here (missing pool entry, a class that is not an enum, a failed import) is cleared
  // and counted as zero choices, so the sample yields no objects instead of an error. With 5
  // members and a cap of 3, the result is 3.
  if (!members) {
    PyErr_Clear();
    return 0;
  }
  return std::min(PyList_GET_SIZE(members.get()), cap);
}

py::Owned object_of(const descr::Sample& sample, const ir::ConstantPool& pool, Py_ssize_t choice) {
  switch (sample.kind) {
    // None and the two booleans are the interpreter singletons, taken by `borrow`.
    case Kind::None: return py::Owned::borrow(Py_None);
    case Kind::Bool: return py::Owned::borrow(sample.boolean ? Py_True : Py_False);
    case Kind::Int: return integer_object(sample.integer);
    case Kind::Float: return py::Owned::steal(PyFloat_FromDouble(sample.real));
    case Kind::Str:
      // Strict decoding: text that is not valid UTF-8 fails with a UnicodeDecodeError set.
      return py::Owned::steal(PyUnicode_DecodeUTF8(sample.text.data(), Py_ssize_t(sample.text.size()), "strict"));
    case Kind::Bytes: return py::Owned::steal(PyBytes_FromStringAndSize(sample.text.data(), Py_ssize_t(sample.text.size())));
    case Kind::List: return item_list(sample, pool);
    // Tuples are built as a list first and then converted with `PyList_AsTuple`.
    case Kind::Tuple: {
      py::Owned list = item_list(sample, pool);
      return list ? py::Owned::steal(PyList_AsTuple(list.get())) : py::Owned();
    }
    case Kind::Set:
    case Kind::FrozenSet: {
      py::Owned list = item_list(sample, pool);
      if (!list) return {};
      // Both set kinds are built from the item list, so an unhashable element fails here with an
      // error set.
      return py::Owned::steal(sample.kind == Kind::Set ? PySet_New(list.get()) : PyFrozenSet_New(list.get()));
    }
    case Kind::Dict: return dict_object(sample, pool);
    // A null from `pooled` already has a LookupError set.
    case Kind::Constant: return py::Owned::borrow(pooled(sample, pool));
    // This is the only place `choice` is used. Containers build their items through `item_list`,
    // which calls `object_of` with the default 0.
    case Kind::ClassMember: return class_member(sample, pool, choice);
  }
  // Reached only when `kind` holds a value that matches none of the cases above.
  PyErr_SetString(PyExc_SystemError, "unknown sample kind");
  return {};
}

// `depth` counts nesting from 0 at the top. A value nested more than 200 levels deep makes the
// whole object fail.
bool is_json_value(PyObject* object, int depth) {
  if (depth > kJsonDepth) return false;
  // `PyLong_CheckExact` rejects `True` and `False`, whose type is bool, so booleans need their own
  // `PyBool_Check`.
  if (object == Py_None || PyBool_Check(object) || PyLong_CheckExact(object) || PyUnicode_CheckExact(object))
    return true;
  // NaN and the infinities have no JSON spelling and are rejected.
  if (PyFloat_CheckExact(object)) return std::isfinite(PyFloat_AS_DOUBLE(object));
  if (PyList_CheckExact(object)) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(object); ++i)
      if (!is_json_value(PyList_GET_ITEM(object, i), depth + 1)) return false;
    return true;
  }
  if (PyDict_CheckExact(object)) {
    PyObject *key, *value;
    Py_ssize_t at = 0;
    // `PyDict_Next` walks the entries in place. Every key must be an exact str, and every value is
    // checked one level deeper.
    while (PyDict_Next(object, &at, &key, &value))
      if (!PyUnicode_CheckExact(key) || !is_json_value(value, depth + 1)) return false;
    return true;
  }
  // Tuples, sets, bytes, and subclasses of the accepted types all end here.
  return false;
}

}  // namespace tarnwick::validator
