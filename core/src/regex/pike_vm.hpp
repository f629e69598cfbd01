// Simulation of the byte NFA over a text, one step per byte with the set of
// live states (no backtracking, so time is linear in the text times the NFA
// size). It answers whether the pattern matches anywhere in the text and is
// the matcher for patterns the DFA cannot express, such as those with Unicode
// word boundaries.
#pragma once

#include <optional>
#include <string_view>

#include "regex/nfa.hpp"

namespace tarnwick::regex {

// Whether `nfa` matches somewhere in `text`. Uses per-thread scratch space, so
// it allocates only when a thread first meets an NFA larger than before; when
// that allocation fails the answer is nothing.
std::optional<bool> pike_vm_matches(const Nfa& nfa, std::string_view text) noexcept;

}  // namespace tarnwick::regex
