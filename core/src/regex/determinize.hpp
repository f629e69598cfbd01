// Subset construction: the DFA whose states are sets of NFA states, with the
// byte classes of the NFA as its alphabet plus the end of input. Assertions
// are decided by remembering, in each state, what the last byte was (start of
// text, line feed, ASCII word byte) and by resolving the ones that look ahead
// when the next byte is known. Unicode word boundaries need whole code points
// on both sides and are refused.
#pragma once

#include <cstddef>

#include "regex/dfa.hpp"
#include "regex/nfa.hpp"

namespace tarnwick::regex {

// The DFA of `nfa` for anchored searches (or unanchored ones, starting from
// the NFA's unanchored start), not minimised; dead state 0. Fails when the
// automaton would take more than `size_limit` bytes, or its construction more
// memory or work than a bound proportional to that limit.
Result<Dfa> determinize(const Nfa& nfa, bool anchored, std::size_t size_limit);

}  // namespace tarnwick::regex
