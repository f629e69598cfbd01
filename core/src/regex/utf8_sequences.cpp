// Splitting a code-point range at the boundaries where the UTF-8 encoding
// changes length or where a continuation byte does not cover its full span,
// until each piece is a rectangle of byte ranges.
#include "regex/utf8_sequences.hpp"

#include <array>
#include <utility>

#include "regex/utf8.hpp"

namespace tarnwick::regex {
namespace {

constexpr std::uint32_t kLengthLimits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};

// The UTF-8 bytes of `cp` into `out`, which has room for four.
void encode(std::uint32_t cp, std::uint8_t* out) {
  std::size_t length = utf8::encoded_length(cp);
  static constexpr std::uint8_t kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t i = length; i-- > 1;) {
    out[i] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  out[0] = static_cast<std::uint8_t>(kLead[length] | cp);
}

ByteRangeSeq rectangle(std::uint32_t lo, std::uint32_t hi) {
  ByteRangeSeq seq;
  seq.length = static_cast<std::uint8_t>(utf8::encoded_length(lo));
  encode(lo, seq.lo.data());
  encode(hi, seq.hi.data());
  return seq;
}

}  // namespace

void utf8_sequences(std::uint32_t lo, std::uint32_t hi, std::vector<ByteRangeSeq>& out) {
  // Each split replaces a piece by two, and pieces split at most eleven times
  // on the way down (three length limits, two boundaries per continuation
  // byte), so the stack stays within a few dozen entries.
  std::array<std::pair<std::uint32_t, std::uint32_t>, 32> stack;
  std::size_t size = 0;
  auto push = [&](std::uint32_t a, std::uint32_t b) { stack[size++] = {a, b}; };
  push(lo, hi);
  while (size > 0) {
    auto [a, b] = stack[--size];
    bool split = false;
    for (std::uint32_t limit : kLengthLimits) {
      if (a <= limit && b > limit) {
        push(limit + 1, b);
        push(a, limit);
        split = true;
        break;
      }
    }
    if (split) continue;
    std::size_t length = utf8::encoded_length(a);
    for (std::size_t i = 1; i < length && !split; ++i) {
      std::uint32_t mask = (1u << (6 * i)) - 1;
      if ((a & ~mask) == (b & ~mask)) continue;
      if ((a & mask) != 0) {
        push((a | mask) + 1, b);
        push(a, a | mask);
        split = true;
      } else if ((b & mask) != mask) {
        push(b & ~mask, b);
        push(a, (b & ~mask) - 1);
        split = true;
      }
    }
    if (!split) out.push_back(rectangle(a, b));
  }
}

}  // namespace tarnwick::regex
