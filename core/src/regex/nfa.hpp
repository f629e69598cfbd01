// The byte-level Thompson NFA every matcher and automaton is built from.
// States consume one byte through a list of disjoint byte ranges, each with
// its own successor (so a whole class, or one level of a UTF-8 trie, is a
// single state), split into two epsilon successors, test an assertion, or
// accept. State 0 always fails. Code-point classes are compiled into UTF-8
// byte sequences; a loop over any byte in front of the pattern gives the
// start for unanchored searches.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "regex/error.hpp"
#include "regex/expr.hpp"
#include "regex/look.hpp"

namespace tarnwick::regex {

struct NfaTransition {
  std::uint8_t lo;
  std::uint8_t hi;
  std::uint32_t next;
};

struct NfaState {
  enum class Kind : std::uint8_t { Fail, Bytes, Split, Assertion, Match };
  Kind kind = Kind::Fail;
  Look look = Look::TextStart;  // Assertion
  std::uint32_t out = 0;        // Split, Assertion
  std::uint32_t alt = 0;        // Split
  std::uint32_t first = 0;      // Bytes: its transitions are Nfa::transitions[first, last)
  std::uint32_t last = 0;
};

struct Nfa {
  static constexpr std::uint32_t kFail = 0;

  std::vector<NfaState> states;
  std::vector<NfaTransition> transitions;  // sorted by `lo` within each state
  std::uint32_t start_anchored = kFail;
  std::uint32_t start_unanchored = kFail;
  std::uint32_t looks = 0;  // look_bit() of every assertion present
  bool anchored = false;    // every match begins at the start of the text

  bool uses(Look look) const { return (looks & look_bit(look)) != 0; }
  std::span<const NfaTransition> transitions_of(const NfaState& s) const {
    return {transitions.data() + s.first, transitions.data() + s.last};
  }
  // The successor of Bytes state `s` on `byte`, or kFail.
  std::uint32_t step(const NfaState& s, std::uint8_t byte) const;
};

// Compiles the expression; fails when the NFA would exceed `size_limit` bytes.
Result<Nfa> compile_nfa(const Expr& expr, std::size_t size_limit);

}  // namespace tarnwick::regex
