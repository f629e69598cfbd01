// Parsing a document into Python objects: the scanner driving the
// PythonBuilder, with the outcome sorted into a value, a document that is not
// valid JSON (with the text users see: "<message> at line L column C"), or an
// interpreter failure.
#pragma once

#include <string>
#include <string_view>

#include "json/error.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::json {

struct PythonDocument {
  py::Owned value;        // set when the document parsed
  std::string invalid;    // set when it is not valid JSON: why and where
  // Neither: an exception is set.
};

// `bytes` is any byte string. Never throws.
PythonDocument parse_to_python(std::string_view bytes) noexcept;

// "<message> at line L column C" for a scan that stopped with a syntax error.
std::string invalid_text(std::string_view bytes, const ScanResult& result);

}  // namespace tarnwick::json
