// Interpreter-backed texts for rendering. Every call here expects no
// exception set on entry and leaves none set on return.
#include "render/pool_text.hpp"

#include "text/spec_text.hpp"
#include "errors/printable.hpp"
#include "errors/quoted.hpp"
#include "errors/utf8.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::render {

namespace {

constexpr std::string_view kUnknown = "<unknown>";

}  // namespace

std::string constant_text(const ir::ConstantPool& pool, ir::PoolIndex index) {
  PyObject* constant = pool.at(index);
  if (!constant) return std::string(kUnknown);
  return text::spec_text(constant);
}

std::string class_text(const ir::ConstantPool& pool, ir::PoolIndex index) {
  PyObject* cls = pool.at(index);
  if (!cls) return std::string(kUnknown);
  // A failed lookup returns null with an error set, while a `__name__` that is not a str sets
  // none; both cases fall through to the clear below.
  py::Owned name = py::Owned::steal(PyObject_GetAttrString(cls, "__name__"));
  if (name && PyUnicode_Check(name.get())) return errors::utf8_text(name.get());
  // Clears the failed lookup's error, if there is one, so spec_text starts with no exception set.
  PyErr_Clear();
  return text::spec_text(cls);
}

std::string key_text(std::string_view name, bool optional) {
  std::string key(name);
  // The mark is added before quoting, so an optional field named "a" prints as the literal 'a?',
  // with the mark inside the quotes.
  if (optional) key += '?';
  // Strict decoding fails on bytes that are not valid UTF-8, and then no repr is attempted.
  py::Owned text = py::Owned::steal(PyUnicode_DecodeUTF8(key.data(), Py_ssize_t(key.size()), "strict"));
  py::Owned literal = text ? py::Owned::steal(PyObject_Repr(text.get())) : py::Owned();
  if (literal) return errors::utf8_text(literal.get());
  // Drops the decode or repr error; the fallback wraps the raw key in single quotes without
  // escaping it.
  PyErr_Clear();
  return "'" + key + "'";
}

std::string pattern_text(std::string_view pattern) {
  py::Owned text = py::Owned::steal(
      PyUnicode_DecodeUTF8(pattern.data(), Py_ssize_t(pattern.size()), "strict"));
  py::Owned literal = text ? py::Owned::steal(PyObject_Repr(text.get())) : py::Owned();
  if (literal) return errors::utf8_text(literal.get());
  // Clears the failed decode or repr before the raw pattern is quoted through the printable test.
  PyErr_Clear();
  return errors::quoted(pattern, errors::is_printable);
}

}  // namespace tarnwick::render
