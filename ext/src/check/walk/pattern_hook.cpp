// Patterns compiled by the core engine as whole-text matchers.
#include "check/walk/pattern_hook.hpp"

#include "patterns/compiled_patterns.hpp"
#include "py/python.hpp"
#include "regex/matcher.hpp"

namespace tarnwick::check {

struct CompiledPattern {
  regex::Matcher matcher;
};

// Null when the engine rejects the text, in which case the precompute stores no entry. The matcher
// is moved into a shared immutable object.
std::shared_ptr<const CompiledPattern> compile_pattern(std::string_view pattern_text) {
  regex::Result<regex::Matcher> compiled = patterns::matcher_for(pattern_text);
  if (!compiled) return nullptr;
  return std::make_shared<const CompiledPattern>(CompiledPattern{std::move(compiled).value()});
}

int pattern_matches(const CompiledPattern& pattern, std::string_view text) noexcept {
  switch (pattern.matcher.matches(text)) {
    case regex::Outcome::Match:
      return 1;
    case regex::Outcome::NoMatch:
      return 0;
    case regex::Outcome::OutOfMemory:
      break;
  }
  // Reached only for OutOfMemory, which sets MemoryError and answers -1.
  PyErr_NoMemory();
  return -1;
}

}  // namespace tarnwick::check
