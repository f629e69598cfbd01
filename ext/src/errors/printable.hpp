// The printability test `quoted` uses in messages: the interpreter's own, so
// a quoted name escapes exactly the characters `str.isprintable` rejects.
#pragma once

#include "py/python.hpp"

namespace tarnwick::errors {

inline bool is_printable(char32_t code_point) {
  return Py_UNICODE_ISPRINTABLE(static_cast<Py_UCS4>(code_point)) != 0;
}

}  // namespace tarnwick::errors
