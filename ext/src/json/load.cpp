// Reading, parsing and refusing the argument of validate_json and load.
#include "json/load.hpp"

#include "json/json_input.hpp"
#include "json/json_invalid.hpp"
#include "json/python_document.hpp"
#include "py/collector_pause.hpp"

namespace tarnwick::json {

// A refused argument and an interpreter failure return before any parsing. A lone surrogate is
// reported as an invalid document, not a TypeError.
PyObject* load_python(PyObject* data) {
  const JsonInput input = read_json_input(data);
  switch (input.status) {
    case JsonInput::Status::kRefused:
      PyErr_SetString(PyExc_TypeError, kRefusedInputMessage);
      return nullptr;
    case JsonInput::Status::kError:
      return nullptr;
    case JsonInput::Status::kUndecodable:
      raise_json_invalid(kLoneSurrogateMessage);
      return nullptr;
    case JsonInput::Status::kBytes:
      break;
  }
  // The lambda is run on the spot so the collector pause ends as soon as parsing returns, before
  // any error is raised or the value is handed back.
  PythonDocument document = [&] {
    py::CollectorPause pause;
    return parse_to_python(input.bytes);
  }();
  // A non-empty invalid text is the parser's message, and it becomes the "json_invalid"
  // ValidationError.
  if (!document.invalid.empty()) raise_json_invalid(document.invalid);
  return document.value.release();
}

}  // namespace tarnwick::json
