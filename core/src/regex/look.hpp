// Zero-width assertions: the anchors ^ $ \A \z and the word boundaries \b \B
// (Unicode or ASCII), and whether one holds at a position of a text. Lines end
// at the line feed only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::regex {

enum class Look : std::uint8_t {
  TextStart,
  TextEnd,
  LineStart,
  LineEnd,
  WordAscii,
  NotWordAscii,
  WordUnicode,
  NotWordUnicode,
};

inline constexpr std::uint32_t look_bit(Look look) { return 1u << static_cast<unsigned>(look); }

inline constexpr bool is_word_byte(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// Whether `look` holds between text[pos - 1] and text[pos].
bool look_holds(Look look, std::string_view text, std::size_t pos);

}  // namespace tarnwick::regex
