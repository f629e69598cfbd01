// Minimisation of a DFA by partition refinement (Hopcroft): states that no
// input tells apart are merged, starting from the split into match and
// non-match states. The result is renumbered with the dead state first, the
// match states next and the rest in breadth-first order from the start, and
// byte classes that no state tells apart any more are merged.
#pragma once

#include "regex/dfa.hpp"

namespace tarnwick::regex {

Dfa minimize(const Dfa& dfa);

}  // namespace tarnwick::regex
