// Splitting a code-point range at the boundaries where the UTF-8 encoding
// changes length or where a continuation byte does not cover its full span,
// until each piece is a rectangle of byte ranges.
#include "regex/utf8_sequences.hpp"

#include <string>

#include "regex/utf8.hpp"

namespace tarnwick::regex {
namespace {

constexpr std::uint32_t kLengthLimits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};

ByteRangeSeq rectangle(std::uint32_t lo, std::uint32_t hi) {
  std::string a;
  std::string b;
  utf8::encode(lo, a);
  utf8::encode(hi, b);
  ByteRangeSeq seq;
  seq.length = static_cast<std::uint8_t>(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    seq.lo[i] = static_cast<std::uint8_t>(a[i]);
    seq.hi[i] = static_cast<std::uint8_t>(b[i]);
  }
  return seq;
}

}  // namespace

void utf8_sequences(std::uint32_t lo, std::uint32_t hi, std::vector<ByteRangeSeq>& out) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{lo, hi}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    bool split = false;
    for (std::uint32_t limit : kLengthLimits) {
      if (a <= limit && b > limit) {
        stack.push_back({limit + 1, b});
        stack.push_back({a, limit});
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
        stack.push_back({(a | mask) + 1, b});
        stack.push_back({a, a | mask});
        split = true;
      } else if ((b & mask) != mask) {
        stack.push_back({b & ~mask, b});
        stack.push_back({a, (b & ~mask) - 1});
        split = true;
      }
    }
    if (!split) out.push_back(rectangle(a, b));
  }
}

}  // namespace tarnwick::regex
