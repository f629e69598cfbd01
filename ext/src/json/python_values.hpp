// The Python objects both JSON routes make for scalars and containers — the
// Python builder straight from the text, `to_python` from the native tree —
// written once so the two routes build the very same objects.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "py/python.hpp"

namespace tarnwick::json {

inline bool is_ascii(std::string_view text) noexcept {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// An ASCII `str` holding a copy of `text` (a new reference). A text of one
// character is the interpreter's shared string for it, as `str` itself makes
// it, so short codes and flags allocate nothing.
inline PyObject* ascii_text(std::string_view text) {
  if (text.size() == 1) return PyUnicode_FromOrdinal(static_cast<unsigned char>(text[0]));
  PyObject* string = PyUnicode_New(static_cast<Py_ssize_t>(text.size()), 127);
  if (string && !text.empty()) std::memcpy(PyUnicode_DATA(string), text.data(), text.size());
  return string;
}

// A `str` from valid UTF-8; `ascii` says every byte is below 0x80.
inline PyObject* text_object(std::string_view text, bool ascii) {
  if (ascii) return ascii_text(text);
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
}

// An `int` from a decimal integer text, by the interpreter's own conversion
// (which refuses texts past its int-conversion digit limit with ValueError).
inline PyObject* big_int_object(std::string_view digits) {
  const std::string terminated(digits);
  return PyLong_FromString(terminated.c_str(), nullptr, 10);
}

// A new empty dict with room for `count` entries where the interpreter
// offers it, so a record does not grow its table key by key.
inline PyObject* presized_dict(std::size_t count) {
#if PY_VERSION_HEX < 0x030E0000
  return _PyDict_NewPresized(static_cast<Py_ssize_t>(count));
#else
  (void)count;
  return PyDict_New();
#endif
}

}  // namespace tarnwick::json
