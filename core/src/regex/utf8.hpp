// UTF-8 encoding and decoding of single code points. Surrogate code points
// (U+D800..U+DFFF) are encoded and decoded like any other, since text reaching
// the engine may carry them; overlong forms and values above U+10FFFF are
// invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::regex::utf8 {

inline constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

struct Decoded {
  std::uint32_t cp;  // kInvalid when the bytes at the position are no code point
  std::size_t length;  // bytes consumed; at least 1 when not at the end
};

// Decodes the code point that starts at `pos`.
Decoded decode(std::string_view text, std::size_t pos);
// Decodes the code point that ends just before `pos`.
Decoded decode_before(std::string_view text, std::size_t pos);
// Appends the encoding of `cp` (at most U+10FFFF) to `out`.
void encode(std::uint32_t cp, std::string& out);
// The number of encoded bytes of `cp`.
std::size_t encoded_length(std::uint32_t cp);

}  // namespace tarnwick::regex::utf8
