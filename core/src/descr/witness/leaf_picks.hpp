// Picking one readable member of an exact leaf domain: the integer of an
// IntSet nearest to zero, a float of a FloatSet that reads well (zero, a
// whole number, a closed bound), the shortest word a text automaton accepts
// (preferring letters, then digits, then other printable bytes at each step).
// Each answers nullopt only for an empty set.
#pragma once

#include <optional>
#include <string>

#include "descr/integers/int_set.hpp"
#include "descr/interval/float_set.hpp"
#include "descr/text/text_automaton.hpp"

namespace tarnwick::descr {

std::optional<Int128> pick_int(const IntSet& set);
std::optional<double> pick_float(const FloatSet& set);
std::optional<std::string> pick_word(const TextAutomaton& automaton);

}  // namespace tarnwick::descr
