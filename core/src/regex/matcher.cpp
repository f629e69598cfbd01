// Compilation of a pattern into the program behind a Matcher, and matching.
#include "regex/matcher.hpp"

#include <new>
#include <utility>
#include <vector>

#include "regex/expr.hpp"
#include "regex/nfa.hpp"
#include "regex/parser.hpp"
#include "regex/pike_vm.hpp"

namespace tarnwick::regex {

struct Matcher::Program {
  Nfa nfa;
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
    auto program = std::make_shared<Program>();
    program->nfa = std::move(nfa).value();
    return Matcher(std::move(program));
  } catch (const std::bad_alloc&) {
    return Error{"out of memory while compiling the pattern", {}};
  }
}

Result<Matcher> Matcher::compile(std::string_view pattern, const Options& options) noexcept {
  return build(pattern, false, options);
}

Result<Matcher> anchored(std::string_view text) noexcept { return Matcher::build(text, true, Options{}); }

bool Matcher::matches(std::string_view text) const noexcept { return pike_vm_matches(program_->nfa, text); }

bool Matcher::uses_dfa() const noexcept { return false; }

}  // namespace tarnwick::regex
