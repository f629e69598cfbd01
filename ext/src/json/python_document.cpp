// The scanner with the Python builder, and the texts of invalid documents.
#include "json/python_document.hpp"

#include <new>

#include "json/json_input.hpp"
#include "json/json_invalid.hpp"
#include "json/position.hpp"
#include "json/python_builder.hpp"
#include "json/scanner.hpp"

namespace tarnwick::json {

std::string invalid_text(std::string_view bytes, const ScanResult& result) {
  return std::string(error_text(bytes, result).view());
}

PythonDocument parse_to_python(std::string_view bytes) noexcept {
  PythonDocument document;
  try {
    PythonBuilder builder;
    ScanResult result = scan(bytes, builder);
    if (result.ok()) {
      document.value = py::Owned::steal(builder.take_root());
    } else if (is_syntax_error(result.error)) {
      document.invalid = invalid_text(bytes, result);
    } else if (builder.number_out_of_range()) {
      // The scan stopped just past the integer: report its last byte.
      document.invalid = invalid_text(bytes, {JsonError::kNumberOutOfRange, result.offset - 1});
    } else if (result.error == JsonError::kOutOfMemory) {
      PyErr_NoMemory();
    }
    // Otherwise the builder stopped with an exception set.
  } catch (const std::bad_alloc&) {
    document = PythonDocument{};
    PyErr_NoMemory();
  }
  return document;
}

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
  PythonDocument document = parse_to_python(input.bytes);
  if (!document.invalid.empty()) raise_json_invalid(document.invalid);
  return document.value.release();
}

}  // namespace tarnwick::json
