// Building and raising the "json_invalid" error.
#include "json/json_invalid.hpp"

#include <string>
#include <utility>
#include <vector>

#include "errors/codes.hpp"
#include "errors/expected.hpp"
#include "errors/text.hpp"
#include "exception/validation_error.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"

namespace tarnwick::json {

// The empty path puts the violation at the root. The decoder's or parser's text is shortened by
// cut_text before it becomes the value.
errors::Violation json_invalid_violation(std::string_view text) {
  return errors::Violation{{}, std::string(errors::expected::kValidJson), errors::cut_text(text),
                           errors::codes::kJsonInvalid};
}

void raise_json_invalid(std::string_view text) {
  // The lambda's return value is only there for no_exceptions and is thrown away. The caller
  // learns the outcome only from the interpreter's error state.
  py::no_exceptions(
      [&] {
        std::vector<errors::Violation> violations;
        violations.push_back(json_invalid_violation(text));
        py::Owned error = py::Owned::steal(exception::raise_failures(std::move(violations)));
        // The built ValidationError is set as the current exception with its own type. When
        // building it failed, the error raise_failures left set is the one that remains.
        if (error) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
        return 0;
      },
      0);
}

}  // namespace tarnwick::json
