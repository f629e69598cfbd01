// A complete deterministic automaton over bytes, and its construction from a
// pattern for anchored searches. Rows of the transition table are indexed by
// byte class, plus one last class for the end of the input. Matches are
// reported one step late: a state is a match state when the pattern matched
// the input up to, but not including, the last byte (or end of input) read.
// So a text matches from its first byte to its last exactly when the
// end-of-input transition from the state after its last byte leads to a match
// state. The dead state, from which no match is reachable, is state 0; the
// match states follow it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "regex/error.hpp"
#include "regex/options.hpp"

namespace tarnwick::regex {

struct Dfa {
  std::array<std::uint8_t, 256> byte_class{};  // byte -> class id, dense from 0
  std::uint16_t class_count = 0;               // byte classes; the end-of-input class follows them
  std::vector<std::uint32_t> transitions;      // row r (stride() entries) holds the successors of state r
  std::vector<std::uint8_t> match;             // per state: 1 for a match state
  std::uint32_t start = 0;                     // the anchored start state
  static constexpr std::uint32_t kDead = 0;

  std::uint32_t eoi_class() const { return class_count; }
  std::uint32_t stride() const { return class_count + 1u; }
  std::uint32_t state_count() const { return static_cast<std::uint32_t>(match.size()); }
  std::uint32_t next(std::uint32_t state, std::uint32_t cls) const { return transitions[state * stride() + cls]; }
  bool is_match(std::uint32_t state) const { return match[state] != 0; }
  // Whether the automaton matches all of `text`, from its first byte to its last.
  bool accepts(std::string_view text) const;
};

// Parses `pattern` with `options` (Unicode mode, nesting limit) and builds the
// minimal DFA for anchored searches within options.dfa_size_limit bytes. Fails
// on a syntax error, on an assertion the DFA cannot express (a Unicode word
// boundary) and when the automaton would exceed the limit.
Result<Dfa> build_dfa(std::string_view pattern, const Options& options) noexcept;

}  // namespace tarnwick::regex
