// Whole-text matching with the compiled matcher: ns per match and MB/s for
// typical validation patterns (email, UUID, ISO date, user name, \w+ over
// non-ASCII text), a 1 MB text, Unicode word boundaries on ASCII and non-ASCII
// text, the pathological patterns that make backtracking engines exponential,
// and the first use of a pattern (compiling it and matching one text).
#include <benchmark/benchmark.h>

#include <string>

#include "cases.hpp"
#include "regex/matcher.hpp"

namespace {

using namespace tarnwick::regex;

void match_case(benchmark::State& state, const bench::Case& c) {
  Result<Matcher> m = anchored(c.pattern);
  if (!m.ok()) {
    state.SkipWithError(m.error().text().c_str());
    return;
  }
  const Matcher& matcher = m.value();
  Outcome expected = matcher.matches(c.text);
  for (auto _ : state) {
    Outcome result = matcher.matches(c.text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
  state.SetLabel(expected == Outcome::Match ? "match" : "no match");
}

// Compiling the pattern and matching one text: what making a pattern ready
// costs, since the lazy DFA builds the states the first text needs.
void first_use_case(benchmark::State& state, const bench::Case& c) {
  for (auto _ : state) {
    Result<Matcher> m = anchored(c.pattern);
    Outcome first = m.value().matches(c.text);
    benchmark::DoNotOptimize(first);
  }
}

bench::Case large_text() {
  std::string text;
  while (text.size() < 1'000'000) text += "Größenwahn_Übermäßigkeit_日本語テキスト_Ελληνικά_plain_ascii_words_";
  return {"word_1MB", "\\w+", text};
}

// Unicode word boundaries over ASCII and non-ASCII text.
bench::Case unicode_boundary(bool ascii) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += ascii ? "mot cle " : "mot clé ";
  return {ascii ? "word_boundary_ascii_text" : "word_boundary_non_ascii_text", "(?:\\b\\w+\\b\\s?)+", text};
}

int register_all() {
  for (const bench::Case& c : bench::validation_cases()) {
    benchmark::RegisterBenchmark((std::string("match/") + c.name).c_str(), match_case, c);
  }
  for (const bench::Case& c : {large_text(), unicode_boundary(true), unicode_boundary(false)}) {
    benchmark::RegisterBenchmark((std::string("match/") + c.name).c_str(), match_case, c);
  }
  for (const bench::Case& c : bench::pathological_cases()) {
    benchmark::RegisterBenchmark((std::string("pathological/") + c.name).c_str(), match_case, c)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const bench::Case& c : bench::validation_cases()) {
    if (std::string(c.name).find("mismatch") != std::string::npos) continue;
    benchmark::RegisterBenchmark((std::string("first_use/") + c.name).c_str(), first_use_case, c)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}

const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
