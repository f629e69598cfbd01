// The intermediate form between the pattern syntax and the automata: a small
// tree of empty, class (code points or bytes, as sorted ranges), assertion,
// counted repetition, concatenation and alternation. Groups, flags, literals
// and escapes are gone by this point; captures are not kept because the
// engine only answers whether a text matches.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "regex/look.hpp"
#include "regex/range_set.hpp"

namespace tarnwick::regex {

struct Expr {
  enum class Kind : std::uint8_t { Empty, Codepoints, Bytes, Assertion, Repeat, Concat, Alternate };
  static constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();

  Kind kind = Kind::Empty;
  Look look = Look::TextStart;      // Assertion
  std::uint32_t min = 0;            // Repeat
  std::uint32_t max = 0;            // Repeat; kUnbounded for no upper bound
  RangeSet set;                     // Codepoints, Bytes
  std::vector<Expr> items;          // Concat, Alternate; the repeated item of Repeat

  static Expr empty() { return Expr{}; }
  static Expr codepoints(RangeSet set);
  static Expr bytes(RangeSet set);
  static Expr assertion(Look look);
  static Expr repeat(Expr item, std::uint32_t min, std::uint32_t max);
  static Expr concat(std::vector<Expr> items);
  static Expr alternate(std::vector<Expr> items);
};

// Whether every match must begin at the start of the text (the expression
// opens with \A on every path), so a search need only try position 0.
bool anchored_at_start(const Expr& expr);

}  // namespace tarnwick::regex
