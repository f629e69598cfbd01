// Patterns that make backtracking engines take exponential time, run over
// texts of 100,000 characters. The bound is generous (seconds, where a linear
// engine needs milliseconds); only a backtracking or otherwise super-linear
// engine breaks it. Speed itself is measured by the benchmarks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "regex/matcher.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

struct Pathological {
  std::string pattern;
  std::string text;
  bool expected;
};

std::vector<Pathological> pathological_cases() {
  const std::string as(100'000, 'a');
  const std::string xs(100'000, 'x');
  return {
      {"(a+)+$", as + "!", false},
      {"(a+)+$", as, true},
      {"(a|a)*b", as, false},
      {"(x+x+)+y", xs, false},
      {"(a*)*b", as, false},
      {"(a|aa)+$", as + "b", false},
      {"(\\w+\\s?)+$", as + "!", false},
      {"(?:a?){50}a{50}", std::string(50, 'a'), true},
      {"(.*a){20}", as + "b", false},
      {"\\b(a+)+\\b!", as, false},
      {"\\b(a+)+\\b!", as + "é", false},  // Unicode boundaries in non-ASCII text: the NFA simulation
  };
}

TEST(LinearTime, PathologicalPatternsFinishQuickly) {
  for (const Pathological& c : pathological_cases()) {
    SCOPED_TRACE("pattern " + c.pattern);
    Result<Matcher> m = anchored(c.pattern);
    ASSERT_TRUE(m.ok()) << m.error().text();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m.value().matches(c.text), test::outcome(c.expected));
    EXPECT_EQ(test::nfa_matches_whole(c.pattern, c.text), c.expected);
    auto elapsed = std::chrono::steady_clock::now() - start;
#if !defined(__SANITIZE_ADDRESS__)  // instrumented code is several times slower
    EXPECT_LT(elapsed, std::chrono::seconds(5));
#else
    (void)elapsed;
#endif
  }
}

}  // namespace
}  // namespace tarnwick::regex
