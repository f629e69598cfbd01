// ValueError for a node with no exact JSON Schema form (see refusal.hpp).
#include "export/refusal.hpp"

#include <string>

namespace tarnwick::schema_export {

py::Owned refuse(std::string_view what, std::string_view why) {
  std::string message(what);
  message += " has no exact JSON Schema form: ";
  message += why;
  PyErr_SetString(PyExc_ValueError, message.c_str());
  return py::Owned();
}

}  // namespace tarnwick::schema_export
