// PythonBuilder: the scanner's Builder that makes Python objects directly —
// dict, list, str, int, float, bool and None — with no intermediate tree.
// Finished values wait on a stack (owned references) until their container
// closes; then the last n of them move into one new list, or pair with the last
// n keys into one new dict in document order, so a repeated key keeps its
// later value exactly as `dict` construction does.
//
// Strings the scanner reports as ASCII are made by copying their bytes into a
// new compact string; other texts go through the UTF-8 decoder (the scanner has
// already validated them). Keys go through a per-parse KeyCache.
//
// Integers too long for int64 are converted from their decimal text with the
// interpreter's own conversion, which refuses texts longer than the
// interpreter's int-conversion digit limit (`sys.set_int_max_str_digits`),
// as `json.loads` does; the builder then stops and remembers that the number
// was out of range, so the caller reports it as a syntax error of the
// document, at the number's last byte, instead of a stray ValueError.
//
// Every event returns false with a Python exception set when the interpreter
// fails (memory), or false with `number_out_of_range()` true. The builder
// throws nothing and releases what it holds when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "json/builder.hpp"
#include "json/key_cache.hpp"
#include "json/python_values.hpp"
#include "py/python.hpp"

namespace tarnwick::json {

class PythonBuilder {
 public:
  PythonBuilder() = default;
  PythonBuilder(const PythonBuilder&) = delete;
  PythonBuilder& operator=(const PythonBuilder&) = delete;
  ~PythonBuilder();

  bool null_value() { return push(Py_NewRef(Py_None)); }
  bool bool_value(bool value) { return push(Py_NewRef(value ? Py_True : Py_False)); }
  bool int_value(std::int64_t value) { return push(PyLong_FromLongLong(value)); }
  bool big_int_value(std::string_view digits);
  bool float_value(const FloatToken& token) { return push(PyFloat_FromDouble(token.value())); }
  bool string_value(std::string_view text, StringInfo info) { return push(text_object(text, info.ascii)); }
  bool key(std::string_view text, StringInfo info);
  bool begin_array() noexcept { return true; }
  bool end_array(std::size_t count);
  bool begin_object() noexcept { return true; }
  bool end_object(std::size_t count);

  // After a successful scan: the document's value (a new reference; the
  // builder keeps nothing).
  PyObject* take_root();

  // Whether the scan stopped on an integer past the interpreter's digit limit
  // (no exception is set then).
  bool number_out_of_range() const noexcept { return number_out_of_range_; }

 private:
  // Takes over `object` (a new reference, or null with an exception set).
  bool push(PyObject* object);
  bool push_key(PyObject* key);
  void release_from(std::vector<PyObject*>& stack, std::size_t first) noexcept;

  std::vector<PyObject*> values_;
  std::vector<PyObject*> keys_;
  KeyCache key_cache_;
  bool number_out_of_range_ = false;
};

static_assert(Builder<PythonBuilder>);

}  // namespace tarnwick::json
