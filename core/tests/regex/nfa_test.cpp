// The byte NFA's structure: the transitions of every byte-consuming state are
// sorted and disjoint (single-state lookup relies on it) for every Unicode
// class the tables define, plain, negated and case-folded.
#include <gtest/gtest.h>

#include <string>

#include "regex/nfa.hpp"
#include "regex/unicode/tables.hpp"
#include "regex_test_support.hpp"

namespace tarnwick::regex {
namespace {

void expect_disjoint_transitions(const std::string& pattern) {
  Nfa nfa = test::nfa_of(pattern, false);
  ASSERT_FALSE(nfa.states.empty()) << pattern;
  for (const NfaState& s : nfa.states) {
    if (s.kind != NfaState::Kind::Bytes) continue;
    auto ts = nfa.transitions_of(s);
    ASSERT_FALSE(ts.empty()) << pattern;
    for (std::size_t i = 0; i < ts.size(); ++i) {
      ASSERT_LE(ts[i].lo, ts[i].hi) << pattern;
      if (i > 0) {
        ASSERT_GT(ts[i].lo, ts[i - 1].hi) << pattern;
      }
    }
  }
}

TEST(Nfa, ByteStatesHaveSortedDisjointTransitions) {
  for (auto table : {unicode::kGeneralCategories, unicode::kScripts, unicode::kBinaryProperties}) {
    for (const unicode::NamedRanges& entry : table) {
      std::string name(entry.key);
      expect_disjoint_transitions("\\p{" + name + "}");
      expect_disjoint_transitions("\\P{" + name + "}");
      expect_disjoint_transitions("(?i)\\p{" + name + "}");
    }
  }
  expect_disjoint_transitions("[\\x{0}-\\x{10FFFF}]");
  expect_disjoint_transitions("[^\\x{D800}-\\x{DFFF}]");
}

TEST(Nfa, UnicodeClassesCompileSmall) {
  // One state per UTF-8 trie node with shared suffixes: \w, with hundreds of
  // ranges, stays within a few hundred states.
  Nfa word = test::nfa_of("\\w", false);
  EXPECT_LT(word.states.size(), 400u);
  Nfa dot = test::nfa_of("(?s).", false);
  EXPECT_LT(dot.states.size(), 16u);
}

}  // namespace
}  // namespace tarnwick::regex
