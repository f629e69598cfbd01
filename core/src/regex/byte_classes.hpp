// The partition of the 256 byte values into classes that no part of an NFA
// tells apart: bytes of one class go to the same states from every state.
// Assertions add their own splits (the line feed for line anchors, the ASCII
// word bytes for ASCII word boundaries) so a class also decides them. DFA rows
// are indexed by class, which keeps them short.
#pragma once

#include <array>
#include <cstdint>

#include "regex/nfa.hpp"

namespace tarnwick::regex {

struct ByteClasses {
  std::array<std::uint8_t, 256> map{};             // byte -> class id, dense from 0
  std::array<std::uint8_t, 256> representative{};  // class id -> its smallest byte
  std::uint16_t count = 0;

  static ByteClasses of(const Nfa& nfa);
};

}  // namespace tarnwick::regex
