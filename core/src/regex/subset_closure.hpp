// The piece of subset construction that the eager DFA and the lazy DFA share:
// what a DFA state remembers about its position (the look-behind facts), what
// a transition knows about the next symbol (the look-ahead facts), and the
// epsilon closure of a set of NFA states under those facts.
//
// A DFA state stands for a position in the text. Assertions that look behind
// (start of text, start of line, a word character before) are decided by the
// facts the state carries; those that look ahead (end of text, end of line,
// word boundaries) wait in the state until a transition knows the next symbol.
// The closure therefore keeps byte consumers, the match state and the
// assertions still waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "regex/nfa.hpp"

namespace tarnwick::regex {

// Look-behind facts, and the delayed match, in the first word of a state key.
inline constexpr std::uint32_t kAtStart = 1;
inline constexpr std::uint32_t kLineStart = 2;
inline constexpr std::uint32_t kPrevWordAscii = 4;
inline constexpr std::uint32_t kMatchFlag = 8;
inline constexpr std::uint32_t kPrevWordUnicode = 16;

// Look-ahead facts: a set of these bits, or kAheadUnknown. No bit set means
// some other symbol follows.
inline constexpr std::uint8_t kAheadWordAscii = 1;
inline constexpr std::uint8_t kAheadNewline = 2;
inline constexpr std::uint8_t kAheadEnd = 4;
inline constexpr std::uint8_t kAheadWordUnicode = 8;
inline constexpr std::uint8_t kAheadKinds = 16;
inline constexpr std::uint8_t kAheadUnknown = 0xFF;

// The look-behind facts any assertion of `nfa` asks about.
std::uint32_t look_behind_in_use(const Nfa& nfa);

// Whether `nfa` has an assertion that looks ahead.
bool looks_ahead(const Nfa& nfa);

// FNV-1a over a state key.
struct StateKeyHash {
  std::size_t operator()(const std::vector<std::uint32_t>& key) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t x : key) {
      h ^= x;
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};

class SubsetClosure {
 public:
  explicit SubsetClosure(const Nfa& nfa) : nfa_(nfa), mark_(nfa.states.size(), 0) {}

  // The epsilon closure of `seeds` at a position with look-behind `flags` and
  // look-ahead `ahead`, into `out` (unsorted); `matched` tells whether it
  // reaches the match state.
  void run(std::span<const std::uint32_t> seeds, std::uint32_t flags, std::uint8_t ahead,
           std::vector<std::uint32_t>& out, bool& matched);

  // NFA states visited so far, over all runs: the work done.
  std::size_t work() const { return work_; }

 private:
  const Nfa& nfa_;
  std::vector<std::uint32_t> mark_;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> stack_;
  std::size_t work_ = 0;
};

}  // namespace tarnwick::regex
