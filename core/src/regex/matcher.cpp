// Compilation of a pattern into the program behind a Matcher, and matching.
// The program is a DFA in the layout the matching loop wants (transitions
// premultiplied by the row length, the dead state 0 and the match states
// numbered first so one comparison detects both), or, when the pattern has
// no DFA within the size limit, the NFA for the linear simulation. A pattern
// with Unicode word boundaries has both: a DFA with ASCII boundaries, which
// agree with the Unicode ones on ASCII texts, and the NFA for other texts.
#include "regex/matcher.hpp"

#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "regex/determinize.hpp"
#include "regex/dfa.hpp"
#include "regex/expr.hpp"
#include "regex/minimize.hpp"
#include "regex/nfa.hpp"
#include "regex/parser.hpp"
#include "regex/pike_vm.hpp"

namespace tarnwick::regex {

struct DfaProgram {
  std::vector<std::uint32_t> next;  // premultiplied state ids
  std::array<std::uint8_t, 256> byte_class{};
  std::uint32_t start = 0;
  std::uint32_t eoi = 0;
  std::uint32_t last_special = 0;  // states up to this id are dead (0) or match

  explicit DfaProgram(const Dfa& dfa) : byte_class(dfa.byte_class), eoi(dfa.eoi_class()) {
    std::uint32_t stride = dfa.stride();
    next.reserve(dfa.transitions.size());
    for (std::uint32_t t : dfa.transitions) next.push_back(t * stride);
    start = dfa.start * stride;
    std::uint32_t matches = 0;
    while (matches + 1 < dfa.state_count() && dfa.is_match(matches + 1)) ++matches;
    last_special = matches * stride;
  }

  bool matches(std::string_view text) const noexcept {
    const std::uint32_t* table = next.data();
    std::uint32_t s = start;
    for (char c : text) {
      s = table[s + byte_class[static_cast<std::uint8_t>(c)]];
      if (s <= last_special) return s != 0;
    }
    s = table[s + eoi];
    return s != 0 && s <= last_special;
  }
};

bool is_ascii(std::string_view text) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<std::uint8_t>(text[i]) >= 0x80) return false;
  }
  return true;
}

struct Matcher::Program {
  std::optional<DfaProgram> dfa;
  bool dfa_for_ascii_only = false;
  Nfa nfa;  // kept when there is no DFA or it serves ASCII texts only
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
    program->dfa_for_ascii_only = nfa.value().uses(Look::WordUnicode) || nfa.value().uses(Look::NotWordUnicode);
    std::optional<Nfa> ascii;
    if (program->dfa_for_ascii_only) ascii = with_ascii_word_boundaries(nfa.value());
    const Nfa& source = ascii ? *ascii : nfa.value();
    Result<Dfa> dfa = determinize(source, source.anchored, options.dfa_size_limit);
    if (dfa) program->dfa.emplace(minimize(dfa.value()));
    if (!dfa || program->dfa_for_ascii_only) program->nfa = std::move(nfa).value();
    return Matcher(std::move(program));
  } catch (const std::bad_alloc&) {
    return Error{"out of memory while compiling the pattern", {}};
  }
}

Result<Matcher> Matcher::compile(std::string_view pattern, const Options& options) noexcept {
  return build(pattern, false, options);
}

Result<Matcher> anchored(std::string_view text) noexcept { return Matcher::build(text, true, Options{}); }

bool Matcher::matches(std::string_view text) const noexcept {
  const Program& p = *program_;
  if (p.dfa && (!p.dfa_for_ascii_only || is_ascii(text))) return p.dfa->matches(text);
  return pike_vm_matches(p.nfa, text);
}

bool Matcher::uses_dfa() const noexcept { return program_->dfa.has_value(); }

}  // namespace tarnwick::regex
