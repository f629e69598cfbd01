// Reading the document bytes out of a JSON entry point's argument.
#include "json/json_input.hpp"

namespace tarnwick::json {

namespace {

std::string_view view_of_bytes(PyObject* bytes) {
  return {PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes))};
}

// An ASCII str is its own UTF-8 and is read in place; any other str is
// encoded into a new bytes object that the input keeps (so the str does not
// grow a cached UTF-8 copy for the rest of its life).
JsonInput read_str(PyObject* text) {
  JsonInput input;
#if PY_VERSION_HEX < 0x030C0000
  if (PyUnicode_READY(text) < 0) {
    input.status = JsonInput::Status::kError;
    return input;
  }
#endif
  if (PyUnicode_IS_ASCII(text)) {
    input.status = JsonInput::Status::kBytes;
    input.bytes = {static_cast<const char*>(PyUnicode_DATA(text)),
                   static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
    return input;
  }
  input.keeper = py::Owned::steal(PyUnicode_AsUTF8String(text));
  if (input.keeper) {
    input.status = JsonInput::Status::kBytes;
    input.bytes = view_of_bytes(input.keeper.get());
  } else if (PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
    PyErr_Clear();
    input.status = JsonInput::Status::kUndecodable;
  } else {
    input.status = JsonInput::Status::kError;
  }
  return input;
}

}  // namespace

JsonInput read_json_input(PyObject* data) {
  if (PyUnicode_Check(data)) return read_str(data);
  JsonInput input;
  if (PyBytes_Check(data)) {
    input.status = JsonInput::Status::kBytes;
    input.bytes = view_of_bytes(data);
  }
  return input;
}

}  // namespace tarnwick::json
