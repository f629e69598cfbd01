// Compilation of a pattern into the program behind a Matcher, and matching.
// The program is the NFA and the lazy DFA over it; the DFA answers unless its
// cache cannot take a state the text needs, and then the NFA simulation does.
#include "regex/matcher.hpp"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "regex/expr.hpp"
#include "regex/lazy_dfa.hpp"
#include "regex/nfa.hpp"
#include "regex/parser.hpp"
#include "regex/pike_vm.hpp"

namespace tarnwick::regex {

struct Matcher::Program {
  explicit Program(Nfa compiled, std::size_t cache_limit)
      : nfa(std::move(compiled)), dfa(nfa, nfa.anchored, cache_limit) {}
  const Nfa nfa;
  const LazyDfa dfa;  // refers to `nfa`, so the program never moves
};

Result<Matcher> Matcher::build(std::string_view pattern, bool whole_text, const Options& options) noexcept {
  try {
    Result<Expr> expr = parse(pattern, options);
    if (!expr) return expr.error();
    if (whole_text) {
      std::vector<Expr> items;
      items.push_back(Expr::assertion(Look::TextStart));
      items.push_back(std::move(expr).value());
      items.push_back(Expr::assertion(Look::TextEnd));
      expr = Expr::concat(std::move(items));
    }
    Result<Nfa> nfa = compile_nfa(expr.value(), options.nfa_size_limit);
    if (!nfa) return nfa.error();
    return Matcher(std::make_shared<const Program>(std::move(nfa).value(), options.lazy_dfa_cache_limit));
  } catch (const std::bad_alloc&) {
    return Error{"out of memory while compiling the pattern", {}, true};
  }
}

Result<Matcher> Matcher::compile(std::string_view pattern, const Options& options) noexcept {
  return build(pattern, false, options);
}

Result<Matcher> anchored(std::string_view text, const Options& options) noexcept {
  return Matcher::build(text, true, options);
}

Outcome Matcher::matches(std::string_view text) const noexcept {
  std::optional<bool> answer = program_->dfa.matches(text);
  if (!answer) answer = pike_vm_matches(program_->nfa, text);
  if (!answer) return Outcome::OutOfMemory;
  return *answer ? Outcome::Match : Outcome::NoMatch;
}

bool Matcher::dfa_cache_full() const noexcept { return program_->dfa.full(); }

}  // namespace tarnwick::regex
