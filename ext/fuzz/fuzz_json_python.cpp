// Fuzzes the JSON builders that make Python objects, with the interpreter
// embedded. For arbitrary bytes it checks that:
// - the Python builder, the native tree under the interpreter's digit limit
//   and the plain scanner agree on whether the bytes are a document, and an
//   invalid document's text is the scanner's message and position (or, for
//   an integer past the digit limit, which stops the builders before any
//   later syntax error, "number out of range");
// - the objects the Python builder makes equal the tree's nodes converted one
//   by one (`to_python`), so the key cache, the ASCII fast path and the
//   later-duplicate rule cannot go wrong unnoticed;
// - no Python error is left set, and nothing leaks or reads out of bounds
//   (AddressSanitizer).
// The digit limit is lowered to its minimum so that short inputs reach it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/discard_builder.hpp"
#include "json/native_document.hpp"
#include "json/position.hpp"
#include "json/python_document.hpp"
#include "json/scanner.hpp"
#include "json/to_python.hpp"
#include "py/owned.hpp"

namespace {

using namespace tarnwick;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    if (PyErr_Occurred()) PyErr_Print();
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Python objects in malloc'd memory, where LeakSanitizer can see the
  // references between them (it does not scan the small-object arenas).
  setenv("PYTHONMALLOC", "malloc", 1);
  Py_InitializeEx(0);
  check(PyRun_SimpleString("import sys; sys.set_int_max_str_digits(640)") == 0, "digit limit set");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  json::DiscardBuilder discard;
  const json::ScanResult scanned = json::scan(bytes, discard);

  json::PythonDocument python = json::parse_to_python(bytes);
  check(!PyErr_Occurred(), "no error left by the Python builder");
  json::NativeDocument native = json::parse_to_native(bytes);
  check(!native.failed && !PyErr_Occurred(), "the native parse reads the digit limit");

  const bool parsed = static_cast<bool>(python.value);
  check(parsed == native.document.has_value(), "both builders agree");
  check(parsed != !python.invalid.empty(), "a refusal has a text");
  // An integer past the digit limit stops the builders where it ends, before
  // any later syntax error; any other refusal is the scanner's.
  const bool long_integer = python.invalid.rfind("number out of range at line ", 0) == 0;
  if (!scanned.ok()) {
    check(!parsed && (long_integer || python.invalid == json::invalid_text(bytes, scanned)),
          "the scanner's message and position");
    return 0;
  }
  if (!parsed) {
    check(long_integer, "only a long integer stops a well-formed document");
    return 0;
  }
  py::Owned converted = py::Owned::steal(json::to_python(native.document->root()));
  check(static_cast<bool>(converted), "the tree converts");
  check(PyObject_RichCompareBool(python.value.get(), converted.get(), Py_EQ) == 1, "equal objects");
  return 0;
}
