// Building the minimal anchored DFA of a pattern, and running it over a text.
#include "regex/dfa.hpp"

#include <new>

#include "regex/determinize.hpp"
#include "regex/minimize.hpp"
#include "regex/nfa.hpp"
#include "regex/parser.hpp"

namespace tarnwick::regex {

// Reads one byte class per byte from the start state, then takes the end-of-input step; because
// matches are reported one step late, only the state after that step says whether the whole text
// matched.
bool Dfa::accepts(std::string_view text) const {
  std::uint32_t state = start;
  for (char c : text) state = next(state, byte_class[static_cast<std::uint8_t>(c)]);
  return is_match(next(state, eoi_class()));
}

// Runs parse, NFA compilation, anchored determinization and minimization in order, returning the
// first failure unchanged.
Result<Dfa> build_dfa(std::string_view pattern, const Options& options) noexcept {
  try {
    Result<Expr> expr = parse(pattern, options);
    if (!expr) return expr.error();
    Result<Nfa> nfa = compile_nfa(expr.value(), options.nfa_size_limit);
    if (!nfa) return nfa.error();
    Result<Dfa> dfa = determinize(nfa.value(), true, options.dfa_size_limit);
    if (!dfa) return dfa.error();
    return minimize(dfa.value());
  } catch (const std::bad_alloc&) {
    return Error{"out of memory while building the automaton", {}, true};
  }
}

}  // namespace tarnwick::regex
