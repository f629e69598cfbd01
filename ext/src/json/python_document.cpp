// The scanner with the Python builder, and the texts of invalid documents.
#include "json/python_document.hpp"

#include <new>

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

}  // namespace tarnwick::json
