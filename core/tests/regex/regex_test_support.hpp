// Helpers shared by the engine's tests: printable renderings of patterns and
// texts for failure messages, and whole-text matching through the NFA
// simulation alone, the reference the DFA is compared with.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/expr.hpp"
#include "regex/matcher.hpp"
#include "regex/nfa.hpp"
#include "regex/parser.hpp"
#include "regex/pike_vm.hpp"

namespace tarnwick::regex::test {

inline std::string show(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      out.push_back(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out + "\"";
}

inline Expr whole_text(Expr expr) {
  std::vector<Expr> items;
  items.push_back(Expr::assertion(Look::TextStart));
  items.push_back(std::move(expr));
  items.push_back(Expr::assertion(Look::TextEnd));
  return Expr::concat(std::move(items));
}

inline Nfa nfa_of(std::string_view pattern, bool whole, const Options& options = {}) {
  Result<Expr> expr = parse(pattern, options);
  if (!expr) return Nfa{};
  Result<Nfa> nfa = compile_nfa(whole ? whole_text(std::move(expr).value()) : expr.value(), options.nfa_size_limit);
  return nfa ? std::move(nfa).value() : Nfa{};
}

// The simulation's answer; a failure to allocate counts as no match, which
// the tests' expectations then catch.
inline bool simulate(const Nfa& nfa, std::string_view text) { return pike_vm_matches(nfa, text).value_or(false); }

inline bool nfa_matches_whole(std::string_view pattern, std::string_view text) {
  Nfa nfa = nfa_of(pattern, true);
  return !nfa.states.empty() && simulate(nfa, text);
}

inline Outcome outcome(bool matched) { return matched ? Outcome::Match : Outcome::NoMatch; }

}  // namespace tarnwick::regex::test
