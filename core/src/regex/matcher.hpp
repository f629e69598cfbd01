// The compiled pattern used for matching: compile a pattern text once, then
// ask whether texts match it. A Matcher is immutable after compilation and
// may be shared by any number of threads; copies share the compiled program.
// Matching never backtracks: it runs a DFA when the pattern has one within the
// size limit and a linear NFA simulation otherwise. No function here throws.
#pragma once

#include <memory>
#include <string_view>

#include "regex/error.hpp"
#include "regex/options.hpp"

namespace tarnwick::regex {

class Matcher {
 public:
  // Compiles `pattern` (UTF-8). The error describes what is wrong and where.
  static Result<Matcher> compile(std::string_view pattern, const Options& options = {}) noexcept;

  // Whether the pattern matches somewhere in `text`; for a pattern anchored
  // with \A and \z this is whether it matches the whole text.
  bool matches(std::string_view text) const noexcept;

  // Whether matching runs on a DFA rather than the NFA simulation (for a
  // pattern with Unicode word boundaries: on texts that are all ASCII).
  bool uses_dfa() const noexcept;

  struct Program;

 private:
  friend Result<Matcher> anchored(std::string_view text) noexcept;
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
Result<Matcher> anchored(std::string_view text) noexcept;

}  // namespace tarnwick::regex
