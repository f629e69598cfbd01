// The byte-level Thompson NFA every matcher and automaton is built from.
// States consume one byte of a range, split into two epsilon successors, test
// an assertion, or accept. State 0 always fails. Code-point classes are
// compiled into UTF-8 byte sequences; a loop over any byte in front of the
// pattern gives the start for unanchored searches.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "regex/error.hpp"
#include "regex/expr.hpp"
#include "regex/look.hpp"

namespace tarnwick::regex {

struct NfaState {
  enum class Kind : std::uint8_t { Fail, ByteRange, Split, Assertion, Match };
  Kind kind = Kind::Fail;
  std::uint8_t lo = 0;    // ByteRange
  std::uint8_t hi = 0;    // ByteRange
  Look look = Look::TextStart;  // Assertion
  std::uint32_t out = 0;  // ByteRange, Split, Assertion
  std::uint32_t alt = 0;  // Split
};

struct Nfa {
  static constexpr std::uint32_t kFail = 0;

  std::vector<NfaState> states;
  std::uint32_t start_anchored = kFail;
  std::uint32_t start_unanchored = kFail;
  std::uint32_t looks = 0;  // look_bit() of every assertion present
  bool anchored = false;    // every match begins at the start of the text

  bool uses(Look look) const { return (looks & look_bit(look)) != 0; }
};

// Compiles the expression; fails when the NFA would exceed `size_limit` bytes.
Result<Nfa> compile_nfa(const Expr& expr, std::size_t size_limit);

// The NFA with Unicode word boundaries replaced by ASCII ones: the same
// matches on texts that are all ASCII, where the two kinds agree.
Nfa with_ascii_word_boundaries(Nfa nfa);

}  // namespace tarnwick::regex
