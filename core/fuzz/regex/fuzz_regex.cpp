// Fuzzes pattern parsing, NFA and DFA construction and matching. The input is
// one option byte (bit 0: Unicode mode off), then the pattern, then optionally
// a NUL byte and a text. Beyond crashes and memory errors it checks that
// failures are well-formed values and that the DFA, the matcher and the NFA
// simulation agree on the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/dfa.hpp"
#include "regex/matcher.hpp"
#include "regex/nfa.hpp"
#include "regex/parser.hpp"
#include "regex/pike_vm.hpp"

using namespace tarnwick::regex;

namespace {

constexpr std::size_t kMaxPattern = 512;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_error(const Error& error, std::string_view pattern) {
  check(!error.what.empty());
  if (error.position) check(*error.position <= pattern.size());
}

// Whole-text matching by simulation: the reference for the automata.
bool simulate(const Expr& expr, std::string_view text, bool whole, const Options& options) {
  Expr e = expr;
  if (whole) {
    std::vector<Expr> items;
    items.push_back(Expr::assertion(Look::TextStart));
    items.push_back(std::move(e));
    items.push_back(Expr::assertion(Look::TextEnd));
    e = Expr::concat(std::move(items));
  }
  Result<Nfa> nfa = compile_nfa(e, options.nfa_size_limit);
  check(nfa.ok());  // the matcher compiled the same expression
  std::optional<bool> matched = pike_vm_matches(nfa.value(), text);
  check(matched.has_value());
  return *matched;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Options options;
  options.unicode = (data[0] & 1) == 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t split = rest.find('\0');
  std::string_view pattern = rest.substr(0, split);
  std::string_view text = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  if (pattern.size() > kMaxPattern) return 0;

  Result<Expr> expr = parse(pattern, options);
  Result<Matcher> matcher = Matcher::compile(pattern, options);
  check(expr.ok() || !matcher.ok());
  if (!matcher.ok()) {
    check_error(matcher.error(), pattern);
    return 0;
  }
  auto outcome = [](bool matched) { return matched ? Outcome::Match : Outcome::NoMatch; };
  check(matcher.value().matches(text) == outcome(simulate(expr.value(), text, false, options)));
  Result<Matcher> whole = anchored(pattern, options);
  check(whole.ok());
  check(whole.value().matches(text) == outcome(simulate(expr.value(), text, true, options)));

  Result<Dfa> dfa = build_dfa(pattern, options);
  if (!dfa.ok()) {
    check_error(dfa.error(), pattern);
    return 0;
  }
  const Dfa& d = dfa.value();
  check(d.transitions.size() == std::size_t{d.state_count()} * d.stride());
  check(!d.is_match(Dfa::kDead));
  check(d.accepts(text) == simulate(expr.value(), text, true, options));
  return 0;
}
