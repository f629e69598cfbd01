// Cutting rendered texts to the message bound.
#include "errors/text.hpp"

namespace tarnwick::errors {

namespace {
bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }
}  // namespace

std::string cut_text(std::string_view utf8) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Continuation bytes do not start a character, so they are not counted.
    if (!starts_character(utf8[i])) continue;
    // Reaching the start of the 81st character cuts just before it: an 81-character ASCII text
    // becomes its first 80 characters plus "...".
    if (characters == kMaxTextCharacters) {
      std::string cut(utf8.substr(0, i));
      cut += "...";
      return cut;
    }
    ++characters;
  }
  return std::string(utf8);
}

}  // namespace tarnwick::errors
