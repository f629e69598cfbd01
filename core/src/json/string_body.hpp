// The body of a string token as written between its quotes, escapes
// undecoded, once the scanner has checked it: decoding it to its UTF-8 text,
// and counting the text's code points without decoding it. A consumer that
// asks the scanner for undecoded string values (see builder.hpp) decodes only
// the strings whose value it needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::json {

// Appends the UTF-8 text `body` stands for to `out`. `body` must be a body
// the scanner accepted (well-formed escapes and UTF-8, surrogates paired).
void decode_string_body(std::string_view body, std::string& out);

// The number of code points of the text `body` stands for: each byte that
// starts a UTF-8 sequence counts one, each escape one, except that a
// surrogate pair written as two escapes counts one. The same precondition.
std::size_t string_body_length(std::string_view body) noexcept;

// The number of code points of well-formed UTF-8 text (no escapes).
std::size_t utf8_length(std::string_view text) noexcept;

}  // namespace tarnwick::json
