// `quoted`: a name (field, attribute, pattern) shown between double quotes
// with backslash escapes, so that invisible or ambiguous characters in it are
// visible in a message. Which characters count as printable is the caller's
// choice (the extension asks the interpreter's own test).
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::errors {

using IsPrintable = bool (*)(char32_t code_point);

// `"` and `\` are escaped with a backslash; newline, carriage return, tab and
// NUL become \n \r \t \0; any other non-printable character becomes
// \u{hex} (lowercase, no leading zeros). A byte that is not part of valid
// UTF-8 is read as U+FFFD.
std::string quoted(std::string_view utf8, IsPrintable is_printable);

}  // namespace tarnwick::errors
