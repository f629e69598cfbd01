// Literal constants as `const` (see literals.hpp).
#include "export/literals.hpp"

#include <cmath>

#include "export/refusal.hpp"
#include "export/schema_dicts.hpp"
#include "text/spec_text.hpp"

namespace tarnwick::schema_export {

// Types are compared exactly, so True stays a bool constant and never becomes the integer 1.
py::Owned literal_schema(Exporter& exporter, PyObject* constant) {
  PyTypeObject* type = Py_TYPE(constant);
  const bool json_type = constant == Py_None || type == &PyBool_Type || type == &PyLong_Type ||
                         type == &PyUnicode_Type || type == &PyFloat_Type;
  if (!json_type) return never();
  if (type == &PyFloat_Type) {
    const double value = PyFloat_AS_DOUBLE(constant);
    if (!std::isfinite(value)) return never();  // no JSON number is infinite
    // An integral float such as 2.0 is refused, because const 2.0 would also accept the document
    // 2. A value such as 0.5 is written as const.
    if (value == std::trunc(value))
      return refuse("the literal " + text::spec_text(constant),
                    "the documents it matches, such as 1.0, have an integral value, and JSON Schema "
                    "does not tell 1.0 from 1");
  }
  return keywords({{"const", py::Owned::borrow(constant)}});
}

}  // namespace tarnwick::schema_export
