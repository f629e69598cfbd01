// Python objects from samples.
#include "validator/sample_objects.hpp"

#include <cmath>
#include <string>

namespace tarnwick::validator {
namespace {

using Kind = descr::Sample::Kind;

// JSON nesting the parser accepts.
constexpr int kJsonDepth = 200;

py::Owned integer_object(descr::Int128 value) {
  if (value >= INT64_MIN && value <= INT64_MAX) return py::Owned::steal(PyLong_FromLongLong(static_cast<long long>(value)));
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  while (magnitude) {
    digits.insert(digits.begin(), static_cast<char>('0' + int(magnitude % 10)));
    magnitude /= 10;
  }
  if (negative) digits.insert(digits.begin(), '-');
  return py::Owned::steal(PyLong_FromString(digits.c_str(), nullptr, 10));
}

// The items of a container sample as a list; null on error.
py::Owned item_list(const descr::Sample& sample, const ir::ConstantPool& pool) {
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
  for (size_t i = 0; i + 1 < sample.items.size(); i += 2) {
    py::Owned key = object_of(sample.items[i], pool);
    py::Owned value = key ? object_of(sample.items[i + 1], pool) : py::Owned();
    if (!value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) return {};
  }
  return dict;
}

}  // namespace

py::Owned object_of(const descr::Sample& sample, const ir::ConstantPool& pool) {
  switch (sample.kind) {
    case Kind::None: return py::Owned::borrow(Py_None);
    case Kind::Bool: return py::Owned::borrow(sample.boolean ? Py_True : Py_False);
    case Kind::Int: return integer_object(sample.integer);
    case Kind::Float: return py::Owned::steal(PyFloat_FromDouble(sample.real));
    case Kind::Str:
      return py::Owned::steal(PyUnicode_DecodeUTF8(sample.text.data(), Py_ssize_t(sample.text.size()), "strict"));
    case Kind::Bytes: return py::Owned::steal(PyBytes_FromStringAndSize(sample.text.data(), Py_ssize_t(sample.text.size())));
    case Kind::List: return item_list(sample, pool);
    case Kind::Tuple: {
      py::Owned list = item_list(sample, pool);
      return list ? py::Owned::steal(PyList_AsTuple(list.get())) : py::Owned();
    }
    case Kind::Set:
    case Kind::FrozenSet: {
      py::Owned list = item_list(sample, pool);
      if (!list) return {};
      return py::Owned::steal(sample.kind == Kind::Set ? PySet_New(list.get()) : PyFrozenSet_New(list.get()));
    }
    case Kind::Dict: return dict_object(sample, pool);
    case Kind::Constant: {
      PyObject* object = reinterpret_cast<PyObject*>(pool.at(sample.constant));
      if (!object) {
        PyErr_SetString(PyExc_LookupError, "constant outside the pool");
        return {};
      }
      return py::Owned::borrow(object);
    }
  }
  PyErr_SetString(PyExc_SystemError, "unknown sample kind");
  return {};
}

bool is_json_value(PyObject* object, int depth) {
  if (depth > kJsonDepth) return false;
  if (object == Py_None || PyBool_Check(object) || PyLong_CheckExact(object) || PyUnicode_CheckExact(object))
    return true;
  if (PyFloat_CheckExact(object)) return std::isfinite(PyFloat_AS_DOUBLE(object));
  if (PyList_CheckExact(object)) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(object); ++i)
      if (!is_json_value(PyList_GET_ITEM(object, i), depth + 1)) return false;
    return true;
  }
  if (PyDict_CheckExact(object)) {
    PyObject *key, *value;
    Py_ssize_t at = 0;
    while (PyDict_Next(object, &at, &key, &value))
      if (!PyUnicode_CheckExact(key) || !is_json_value(value, depth + 1)) return false;
    return true;
  }
  return false;
}

}  // namespace tarnwick::validator
