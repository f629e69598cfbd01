// Making Python objects from the scanner's events.
#include "json/python_builder.hpp"

#include <new>

#include "json/python_values.hpp"

namespace tarnwick::json {

// Turns scanner events into Python objects: each scalar is pushed as an owned reference onto
// `values_`, each key onto `keys_`, and each container end moves the last `count` entries into a
// new list or dict. Destroying the builder drops every reference still on either stack, so a scan
// that stops midway leaks nothing.
PythonBuilder::~PythonBuilder() {
  release_from(values_, 0);
  release_from(keys_, 0);
}

void PythonBuilder::release_from(std::vector<PyObject*>& stack, std::size_t first) noexcept {
  for (std::size_t i = first; i < stack.size(); ++i) Py_DECREF(stack[i]);
  stack.resize(first);
}

bool PythonBuilder::push(PyObject* object) {
  if (!object) return false;
  try {
    values_.push_back(object);
  } catch (const std::bad_alloc&) {
    // `push` owns `object` from entry, so it is dropped here if it cannot be stored.
    Py_DECREF(object);
    PyErr_NoMemory();
    return false;
  }
  return true;
}

bool PythonBuilder::push_key(PyObject* key) {
  if (!key) return false;
  try {
    keys_.push_back(key);
  } catch (const std::bad_alloc&) {
    Py_DECREF(key);
    PyErr_NoMemory();
    return false;
  }
  return true;
}

bool PythonBuilder::key(std::string_view text, StringInfo info) {
  if (KeyCache::cacheable(text, info.ascii)) return push_key(key_cache_.get(text));
  return push_key(text_object(text, info.ascii));
}

bool PythonBuilder::big_int_value(std::string_view digits) {
  PyObject* number;
  try {
    number = big_int_object(digits);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    return false;
  }
  // The ValueError is cleared, so `push(nullptr)` returns false with `number_out_of_range_` set
  // and no exception pending.
  if (!number && PyErr_ExceptionMatches(PyExc_ValueError)) {
    // The only ValueError a well-formed integer text can raise: more digits
    // than the interpreter converts.
    PyErr_Clear();
    number_out_of_range_ = true;
  }
  return push(number);
}

bool PythonBuilder::end_array(std::size_t count) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(count));
  if (!list) return false;
  const std::size_t first = values_.size() - count;
  // `PyList_SET_ITEM` steals each reference, so the stack is only shrunk, not released. Example:
  // stack [a,b,c], count 2 gives first 1, list [b,c], stack [a].
  for (std::size_t i = 0; i < count; ++i) PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), values_[first + i]);
  values_.resize(first);
  return push(list);
}

bool PythonBuilder::end_object(std::size_t count) {
  PyObject* dict = presized_dict(count);
  if (!dict) return false;
  const std::size_t first_value = values_.size() - count;
  const std::size_t first_key = keys_.size() - count;
  for (std::size_t i = 0; i < count; ++i) {
    // `PyDict_SetItem` adds its own references, so the stacks' references are released only after
    // every item is in.
    if (PyDict_SetItem(dict, keys_[first_key + i], values_[first_value + i]) < 0) {
      Py_DECREF(dict);
      return false;  // the stacks still own every key and value
    }
  }
  release_from(values_, first_value);
  release_from(keys_, first_key);
  return push(dict);
}

PyObject* PythonBuilder::take_root() {
  // `values_` must not be empty here.
  PyObject* root = values_.back();
  values_.pop_back();
  return root;
}

}  // namespace tarnwick::json
