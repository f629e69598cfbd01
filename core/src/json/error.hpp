// The outcome of a JSON scan: which error stopped it (if any) and the byte
// offset where it stopped. Every syntax error has one fixed message text that
// reaches users verbatim; two further outcomes are not syntax errors: a builder
// that asked to stop (the builder knows why) and the scanner's own buffer
// failing to grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::json {

enum class JsonError : std::uint8_t {
  kNone,
  kEofWhileParsingList,
  kEofWhileParsingObject,
  kEofWhileParsingString,
  kEofWhileParsingValue,
  kExpectedColon,
  kExpectedListCommaOrEnd,
  kExpectedObjectCommaOrEnd,
  kExpectedIdent,
  kExpectedValue,
  kInvalidEscape,
  kInvalidNumber,
  kNumberOutOfRange,
  kInvalidUnicodeCodePoint,
  kControlCharacterInString,
  kKeyMustBeAString,
  kLoneLeadingSurrogate,
  kTrailingComma,
  kTrailingCharacters,
  kUnexpectedEndOfHexEscape,
  kRecursionLimitExceeded,
  // Not syntax errors: the document may be well formed.
  kBuilderAborted,
  kOutOfMemory,
};

// The user-facing text of a syntax error ("" for kNone, kBuilderAborted and
// kOutOfMemory, which carry no parser message).
std::string_view error_message(JsonError error) noexcept;

// True for the errors that describe the input (everything but kNone,
// kBuilderAborted and kOutOfMemory).
bool is_syntax_error(JsonError error) noexcept;

struct ScanResult {
  JsonError error = JsonError::kNone;
  // Where the scan stopped: the offending byte, or the input's length for an
  // error found at the end of input (and for success).
  std::size_t offset = 0;

  bool ok() const noexcept { return error == JsonError::kNone; }
  std::string_view message() const noexcept { return error_message(error); }
};

}  // namespace tarnwick::json
