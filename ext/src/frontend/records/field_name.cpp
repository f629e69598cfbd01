// Encoding field names.
#include "frontend/records/field_name.hpp"

#include <utility>

#include "frontend/refusal.hpp"

namespace tarnwick::frontend {

std::optional<std::string_view> field_name_text(PyObject* name) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(name, &size);
  if (utf8) return std::string_view(utf8, size_t(size));
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return std::nullopt;
  PyErr_Clear();
  return raise_message(PyExc_ValueError,
                       "a record key must be valid Unicode; a field name cannot contain a lone "
                       "surrogate");
}

ir::Field make_field(std::string_view text, ir::Node node, bool required) {
  return ir::Field{ir::make_text(text), std::move(node), required};
}

}  // namespace tarnwick::frontend
