// JsonInput: the bytes a JSON entry point parses, taken from its `data`
// argument. A `str` (or subclass) is parsed as its UTF-8 encoding; a `bytes`
// (or subclass) as it is, its UTF-8 validity being the scanner's concern.
// Everything else — `bytearray` and `memoryview` included, whose contents can
// change while they are read — is refused. A str holding a lone surrogate has
// no UTF-8 form: it is undecodable, which the raising entry points report as
// an invalid document and `is_valid_json` as a non-member.
#pragma once

#include <string_view>

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::json {

inline constexpr std::string_view kLoneSurrogateMessage =
    "input string is not valid UTF-8 (contains a lone surrogate)";
inline constexpr const char* kRefusedInputMessage = "JSON input must be a str or bytes object";

struct JsonInput {
  enum class Status {
    kBytes,        // `bytes` holds the document
    kUndecodable,  // a str with a lone surrogate
    kRefused,      // neither str nor bytes (no exception set)
    kError,        // the interpreter failed (exception set)
  };
  Status status = Status::kRefused;
  std::string_view bytes;  // valid while `data` and `keeper` live
  py::Owned keeper;        // the encoded copy of a non-ASCII str
};

JsonInput read_json_input(PyObject* data);

}  // namespace tarnwick::json
