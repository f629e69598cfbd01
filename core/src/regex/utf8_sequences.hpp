// The UTF-8 encodings of a range of code points as a short list of byte-range
// sequences: every code point of the range is encoded by exactly one sequence
// and every byte string matching a sequence encodes a code point of the range.
// This is how code-point classes become byte automata.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tarnwick::regex {

struct ByteRangeSeq {
  std::uint8_t length = 0;
  std::array<std::uint8_t, 4> lo{};
  std::array<std::uint8_t, 4> hi{};
};

// Appends the sequences of [lo, hi] to `out`, in code-point order.
void utf8_sequences(std::uint32_t lo, std::uint32_t hi, std::vector<ByteRangeSeq>& out);

}  // namespace tarnwick::regex
