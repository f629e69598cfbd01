// The tuple scan (prefix objects and at most one tail object, no node built)
// followed by building the prefix in order and then the tail.
#include "frontend/generics/tuple.hpp"

#include <utility>
#include <vector>

#include "frontend/extension_names.hpp"
#include "frontend/generics/arguments.hpp"
#include "frontend/generics/shapes.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Node;

// What the scan collects. The objects are borrowed from the argument tuples
// kept alive in `held`.
struct TupleShape {
  std::vector<PyObject*> prefix;
  PyObject* tail = nullptr;
  std::vector<py::Owned> held;
};

// `item.__unpacked__` as a truth value; a failing lookup or truth test is false.
bool is_star_unpacked(PyObject* item, const TypingNames& names) {
  PyObject* value = nullptr;
  int found = py::get_optional_attr(item, names.unpacked_name, &value);
  int truth = found > 0 ? PyObject_IsTrue(value) : found;
  Py_XDECREF(value);
  if (truth < 0) PyErr_Clear();
  return truth > 0;
}

// `typing.get_args(object)`, which must be a tuple.
py::Owned arguments_of(PyObject* object, const TypingNames& names) {
  py::Owned arguments = py::Owned::steal(PyObject_CallOneArg(names.get_args, object));
  if (arguments && !PyTuple_Check(arguments.get())) {
    PyErr_Format(PyExc_TypeError, "typing.get_args(...) must be a tuple, not %.200s",
                 Py_TYPE(arguments.get())->tp_name);
    return py::Owned();
  }
  return arguments;
}

// The tuple an item unpacks: 1 with `target` set, 0 when the item is not an
// unpacking, -1 with an error (a refusal included).
int unpack_target(PyObject* item, const TypingNames& names, TupleShape& shape, PyObject*& target) {
  if (is_star_unpacked(item, names)) {
    target = item;
    return 1;
  }
  py::Owned origin = py::Owned::steal(PyObject_CallOneArg(names.get_origin, item));
  if (!origin) return -1;
  if (origin.get() == Py_None || !is_typing_name(origin.get(), names.unpack, &ExtensionNames::unpack))
    return 0;
  py::Owned arguments = arguments_of(item, names);
  if (!arguments) return -1;
  target = single_argument(item, arguments.get(), "write the one tuple type it unpacks");
  if (!target) return -1;
  shape.held.push_back(std::move(arguments));
  return 1;
}

// Splices an unpacked tuple into the shape: `tuple[X, ...]` supplies the
// tail, any other tuple its items (taken as they are).
bool splice(PyObject* target, const TypingNames& names, TupleShape& shape) {
  py::Owned origin = py::Owned::steal(PyObject_CallOneArg(names.get_origin, target));
  if (!origin) return false;
  if (origin.get() != reinterpret_cast<PyObject*>(&PyTuple_Type)) {
    refuse_quoting("only a tuple can be unpacked into a tuple schema; ", target,
                   " binds no element types at runtime");
    return false;
  }
  py::Owned arguments = arguments_of(target, names);
  if (!arguments) return false;
  Py_ssize_t count = PyTuple_GET_SIZE(arguments.get());
  if (count == 2 && PyTuple_GET_ITEM(arguments.get(), 1) == names.ellipsis) {
    shape.tail = PyTuple_GET_ITEM(arguments.get(), 0);
  } else {
    for (Py_ssize_t i = 0; i < count; ++i) shape.prefix.push_back(PyTuple_GET_ITEM(arguments.get(), i));
  }
  shape.held.push_back(std::move(arguments));
  return true;
}

bool scan(PyObject* arguments, const TypingNames& names, TupleShape& shape) {
  Py_ssize_t count = PyTuple_GET_SIZE(arguments);
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = PyTuple_GET_ITEM(arguments, i);
    if (shape.tail) {
      refuse(
          "a tuple schema carries a fixed prefix and then a repeating tail, so nothing may follow "
          "the tail: write the repeating part last");
      return false;
    }
    PyObject* target = nullptr;
    int unpacked = unpack_target(item, names, shape, target);
    if (unpacked < 0) return false;
    if (unpacked) {
      if (!splice(target, names, shape)) return false;
    } else if (item == names.ellipsis) {
      if (shape.prefix.empty()) {
        refuse("`...` repeats the element before it, so a tuple schema cannot begin with one");
        return false;
      }
      shape.tail = shape.prefix.back();
      shape.prefix.pop_back();
    } else {
      shape.prefix.push_back(item);
    }
  }
  return true;
}

bool is_empty_tuple_spelling(PyObject* arguments) {
  Py_ssize_t count = PyTuple_GET_SIZE(arguments);
  if (count == 0) return true;
  if (count != 1) return false;
  PyObject* only = PyTuple_GET_ITEM(arguments, 0);
  return PyTuple_Check(only) && PyTuple_GET_SIZE(only) == 0;
}

}  // namespace

std::optional<Node> read_tuple(PyObject* arguments, BuildContext& context) {
  if (is_empty_tuple_spelling(arguments)) return sequence_node(true, {}, std::nullopt);
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  TupleShape shape;
  if (!scan(arguments, *names, shape)) return std::nullopt;

  std::vector<Node> prefix;
  prefix.reserve(shape.prefix.size());
  for (PyObject* item : shape.prefix) {
    std::optional<Node> node = build_argument(item, context);
    if (!node) return std::nullopt;
    prefix.push_back(std::move(*node));
  }
  std::optional<Node> tail;
  if (shape.tail) {
    tail = build_argument(shape.tail, context);
    if (!tail) return std::nullopt;
  }
  return sequence_node(true, std::move(prefix), std::move(tail));
}

}  // namespace tarnwick::frontend
