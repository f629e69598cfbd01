// The error of a document that cannot be decoded or parsed: one violation at
// the root with code "json_invalid", expected "valid JSON", and as its value
// the decoder's or parser's text, bounded like every rendered text. It is
// raised as a ValidationError whatever `fail_fast` says: there is only one.
#pragma once

#include <string_view>

#include "errors/violation.hpp"

namespace tarnwick::json {

errors::Violation json_invalid_violation(std::string_view text);

// Sets the ValidationError for `text` as the current exception (or the
// failure to build it).
void raise_json_invalid(std::string_view text);

}  // namespace tarnwick::json
