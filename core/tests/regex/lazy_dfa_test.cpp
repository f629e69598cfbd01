// The matcher's lazy DFA: Unicode word boundaries on every text, the bounded
// cache and its fallback to the NFA simulation, and one cache filled by many
// threads at once. Agreement with the reference on generated patterns is in
// agreement_test.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "regex/matcher.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

TEST(LazyDfa, UnicodeWordBoundariesOnNonAsciiTexts) {
  struct Case {
    std::string text;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"a foo.", true},
      {"afoo.", false},
      {"éfoo.", false},         // é is a word character
      {"\u2014foo", true},      // an em dash is not
      {"fooé", false},
      {"日本 foo", true},
      {"日本foo", false},
      {"foo\xC3", true},        // a truncated sequence is no word character
      {"\xA9" "foo\xA9", true},  // nor is a stray continuation byte
      {"foo\xC3\xA9", false},
  };
  // Any bytes around the word, so that malformed texts can match.
  const std::string pattern = "(?s-u:.)*\\bfoo\\b(?s-u:.)*";
  Result<Matcher> m = anchored(pattern);
  ASSERT_TRUE(m.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE("text " + test::show(c.text));
    EXPECT_EQ(m.value().matches(c.text), test::outcome(c.expected));
    EXPECT_EQ(test::nfa_matches_whole(pattern, c.text), c.expected);
  }
  EXPECT_FALSE(m.value().dfa_cache_full());
}

// [ab]*a[ab]{20} needs a DFA state per window of 21 letters: a random text
// of a few hundred letters meets more states than a small cache holds.
TEST(LazyDfa, FullCacheFallsBackToTheSimulation) {
  const std::string pattern = "[ab]*a[ab]{20}";
  Options small;
  small.lazy_dfa_cache_limit = 16 * 1024;
  Result<Matcher> limited = anchored(pattern, small);
  Result<Matcher> roomy = anchored(pattern);
  ASSERT_TRUE(limited.ok() && roomy.ok());
  Nfa nfa = test::nfa_of(pattern, true);
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    std::string text;
    for (int k = 0; k < 300; ++k) text.push_back(rng() % 2 ? 'a' : 'b');
    bool expected = test::simulate(nfa, text);
    ASSERT_EQ(limited.value().matches(text), test::outcome(expected)) << test::show(text);
    ASSERT_EQ(roomy.value().matches(text), test::outcome(expected)) << test::show(text);
  }
  EXPECT_TRUE(limited.value().dfa_cache_full());
  // States already built still serve texts that need no others.
  EXPECT_EQ(limited.value().matches("a" + std::string(20, 'b')), Outcome::Match);
  EXPECT_EQ(limited.value().matches(std::string(21, 'b')), Outcome::NoMatch);
}

// Every thread starts on the same fresh matchers, so they fill one cache
// together; the small cache also fills and falls back while others read it.
TEST(LazyDfa, SharedAcrossThreads) {
  Options small;
  small.lazy_dfa_cache_limit = 16 * 1024;
  Result<Matcher> letters = anchored("[a-z]+[0-9]*");
  Result<Matcher> boundary = anchored("\\w+\\b.*");
  Result<Matcher> limited = anchored("[ab]*a[ab]{20}", small);
  ASSERT_TRUE(letters.ok() && boundary.ok() && limited.ok());
  Nfa window = test::nfa_of("[ab]*a[ab]{20}", true);
  std::atomic<int> waiting{8};
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      for (int i = 0; i < 2000; ++i) {
        std::string good = "abc" + std::to_string(i);
        std::string bad = std::to_string(i) + "abc";
        if (letters.value().matches(good) != Outcome::Match) ++failures[t];
        if (letters.value().matches(bad) != Outcome::NoMatch) ++failures[t];
        if (boundary.value().matches("é" + good + " x") != Outcome::Match) ++failures[t];
        if (boundary.value().matches(" " + good) != Outcome::NoMatch) ++failures[t];
        std::string window_text;
        for (int k = 0; k < 40; ++k) window_text.push_back(rng() % 2 ? 'a' : 'b');
        if (limited.value().matches(window_text) != test::outcome(test::simulate(window, window_text))) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace tarnwick::regex
