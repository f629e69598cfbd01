// Evaluation of zero-width assertions at a position of a text.
#include "regex/look.hpp"

#include "regex/unicode/properties.hpp"
#include "regex/utf8.hpp"

namespace tarnwick::regex {
namespace {

// At either end of the text there is no byte on that side, so that side counts as a non-word byte.
bool word_byte_before(std::string_view text, std::size_t pos) {
  return pos > 0 && is_word_byte(static_cast<std::uint8_t>(text[pos - 1]));
}

bool word_byte_at(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_word_byte(static_cast<std::uint8_t>(text[pos]));
}

// A code point that decoded to kInvalid counts as a non-word character.
bool word_char(utf8::Decoded d) { return d.cp != utf8::kInvalid && unicode::is_word_codepoint(d.cp); }

}  // namespace

bool look_holds(Look look, std::string_view text, std::size_t pos) {
  switch (look) {
    case Look::TextStart:
      return pos == 0;
    case Look::TextEnd:
      return pos == text.size();
    case Look::LineStart:
      return pos == 0 || text[pos - 1] == '\n';
    case Look::LineEnd:
      return pos == text.size() || text[pos] == '\n';
    case Look::WordAscii:
      // A boundary holds when exactly one side is a word byte; the negated look is its complement,
      // so at any position exactly one of the two holds.
      return word_byte_before(text, pos) != word_byte_at(text, pos);
    case Look::NotWordAscii:
      return word_byte_before(text, pos) == word_byte_at(text, pos);
    case Look::WordUnicode:
      return word_char(utf8::decode_before(text, pos)) != word_char(utf8::decode(text, pos));
    case Look::NotWordUnicode:
      return word_char(utf8::decode_before(text, pos)) == word_char(utf8::decode(text, pos));
  }
  return false;
}

}  // namespace tarnwick::regex
