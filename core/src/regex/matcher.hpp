// The compiled pattern used for matching: compile a pattern text once, then
// ask whether texts match it. A Matcher may be shared by any number of
// threads; copies share the compiled program. Compiling builds the NFA only;
// matching runs a lazy DFA whose states are made as texts need them and kept
// for all threads, and the linear NFA simulation when the DFA's cache is full.
// Matching never backtracks. No function here throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "regex/error.hpp"
#include "regex/options.hpp"

namespace tarnwick::regex {

// The answer of matching. OutOfMemory: the scratch space of the NFA
// simulation could not be allocated, so there is no answer.
enum class Outcome : std::uint8_t { NoMatch, Match, OutOfMemory };

class Matcher {
 public:
  // Compiles `pattern` (UTF-8). The error describes what is wrong and where.
  static Result<Matcher> compile(std::string_view pattern, const Options& options = {}) noexcept;

  // Whether the pattern matches somewhere in `text`; for a pattern anchored
  // with \A and \z this is whether it matches the whole text.
  Outcome matches(std::string_view text) const noexcept;

  // Whether the lazy DFA's cache has refused a state: from then on, texts
  // that need a state it lacks run on the NFA simulation.
  bool dfa_cache_full() const noexcept;

  struct Program;

 private:
  friend Result<Matcher> anchored(std::string_view text, const Options& options) noexcept;
  static Result<Matcher> build(std::string_view pattern, bool whole_text, const Options& options) noexcept;
  explicit Matcher(std::shared_ptr<const Program> program) : program_(std::move(program)) {}
  std::shared_ptr<const Program> program_;
};

// Compiles `text` as a whole-text pattern: the matcher accepts exactly the
// texts that `text` matches from the first character to the last, as
// \A(?:text)\z does. Anchoring is applied to the parsed pattern, not by pasting
// text, so a `)` in `text` cannot close the group early and escape the anchors,
// and a trailing verbose-mode comment cannot swallow the closing anchor; error
// positions count from the start of `text`.
Result<Matcher> anchored(std::string_view text, const Options& options = {}) noexcept;

}  // namespace tarnwick::regex
