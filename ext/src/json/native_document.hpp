// Parsing a document into the native JsonValue tree that `is_valid_json`
// walks. It accepts exactly the documents `parse_to_python` turns into
// objects: on top of the scanner's syntax, an integer longer than the
// interpreter's int-conversion digit limit makes the document invalid, as it
// does when Python objects are built, so the two routes cannot disagree.
#pragma once

#include <optional>
#include <string_view>

#include "json/document.hpp"

namespace tarnwick::json {

struct NativeDocument {
  std::optional<JsonDocument> document;  // set when the document parsed
  bool failed = false;                   // the interpreter failed: an exception is set
  // Neither: the document is not valid JSON.
};

// Texts without escapes, and string values with escapes as their undecoded
// bodies, stay views of `bytes`, which must outlive the document. Never throws.
NativeDocument parse_to_native(std::string_view bytes) noexcept;

}  // namespace tarnwick::json
