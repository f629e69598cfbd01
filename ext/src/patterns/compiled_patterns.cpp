// The per-thread hand-off of admitted matchers: a short list, oldest first.
#include "patterns/compiled_patterns.hpp"

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::patterns {
namespace {

// More than the patterns of one validator usually number; older entries,
// whose validators were never checked, make room.
constexpr std::size_t kWaiting = 8;

struct Admitted {
  std::string text;
  regex::Matcher matcher;
};

std::vector<Admitted>& waiting() {
  thread_local std::vector<Admitted> list;
  return list;
}

}  // namespace

regex::Result<regex::Matcher> compile_admitted(std::string_view text) noexcept {
  regex::Result<regex::Matcher> compiled = regex::anchored(text);
  if (!compiled) return compiled;
  try {
    std::vector<Admitted>& list = waiting();
    if (list.size() == kWaiting) list.erase(list.begin());
    list.push_back(Admitted{std::string(text), compiled.value()});
  } catch (const std::bad_alloc&) {
    // Not kept: the precompute compiles again.
  }
  return compiled;
}

regex::Result<regex::Matcher> matcher_for(std::string_view text) noexcept {
  std::vector<Admitted>& list = waiting();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->text != text) continue;
    regex::Matcher matcher = std::move(it->matcher);
    list.erase(it);
    return matcher;
  }
  return regex::anchored(text);
}

}  // namespace tarnwick::patterns
