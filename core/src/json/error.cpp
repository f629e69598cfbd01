// Message texts of the scanner's errors.
#include "json/error.hpp"

namespace tarnwick::json {

// The switch names every enumerator, so the return after it runs only for a value outside them,
// such as one cast from a stray byte.
std::string_view error_message(JsonError error) noexcept {
  switch (error) {
    case JsonError::kEofWhileParsingList: return "EOF while parsing a list";
    case JsonError::kEofWhileParsingObject: return "EOF while parsing an object";
    case JsonError::kEofWhileParsingString: return "EOF while parsing a string";
    case JsonError::kEofWhileParsingValue: return "EOF while parsing a value";
    case JsonError::kExpectedColon: return "expected `:`";
    case JsonError::kExpectedListCommaOrEnd: return "expected `,` or `]`";
    case JsonError::kExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case JsonError::kExpectedIdent: return "expected ident";
    case JsonError::kExpectedValue: return "expected value";
    case JsonError::kInvalidEscape: return "invalid escape";
    case JsonError::kInvalidNumber: return "invalid number";
    case JsonError::kNumberOutOfRange: return "number out of range";
    case JsonError::kInvalidUnicodeCodePoint: return "invalid unicode code point";
    case JsonError::kControlCharacterInString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonError::kKeyMustBeAString: return "key must be a string";
    case JsonError::kLoneLeadingSurrogate: return "lone leading surrogate in hex escape";
    case JsonError::kTrailingComma: return "trailing comma";
    case JsonError::kTrailingCharacters: return "trailing characters";
    case JsonError::kUnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case JsonError::kRecursionLimitExceeded: return "recursion limit exceeded";
    // These three carry no fixed text: success needs none, an aborted builder knows its own
    // reason, and out of memory is told by the enum alone; error_text would print only " at line L
    // column C" for them.
    case JsonError::kNone:
    case JsonError::kBuilderAborted:
    case JsonError::kOutOfMemory: return "";
  }
  // Gives the same empty text as the non-syntax outcomes.
  return "";
}

// True exactly for the errors whose error_message is non-empty.
bool is_syntax_error(JsonError error) noexcept {
  return error != JsonError::kNone && error != JsonError::kBuilderAborted &&
         error != JsonError::kOutOfMemory;
}

}  // namespace tarnwick::json
