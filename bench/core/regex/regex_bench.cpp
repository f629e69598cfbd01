// Whole-text matching with the compiled matcher: ns per match and MB/s for
// typical validation patterns (email, UUID, ISO date, user name, \w+ over
// non-ASCII text), a 1 MB text, the pathological patterns that make
// backtracking engines exponential, the NFA simulation used for Unicode word
// boundaries, and compilation time.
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
  bool expected = matcher.matches(c.text);
  for (auto _ : state) {
    bool result = matcher.matches(c.text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
  state.SetLabel(std::string(matcher.uses_dfa() ? "dfa" : "nfa") + (expected ? ", match" : ", no match"));
}

void compile_case(benchmark::State& state, const bench::Case& c) {
  for (auto _ : state) {
    Result<Matcher> m = anchored(c.pattern);
    benchmark::DoNotOptimize(m);
  }
}

bench::Case large_text() {
  std::string text;
  while (text.size() < 1'000'000) text += "Größenwahn_Übermäßigkeit_日本語テキスト_Ελληνικά_plain_ascii_words_";
  return {"word_1MB", "\\w+", text};
}

bench::Case unicode_boundary() {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "mot clé ";
  return {"unicode_word_boundary_nfa", "(?:\\b\\w+\\b\\s?)+", text};
}

int register_all() {
  for (const bench::Case& c : bench::validation_cases()) {
    benchmark::RegisterBenchmark((std::string("match/") + c.name).c_str(), match_case, c);
  }
  for (const bench::Case& c : {large_text(), unicode_boundary()}) {
    benchmark::RegisterBenchmark((std::string("match/") + c.name).c_str(), match_case, c);
  }
  for (const bench::Case& c : bench::pathological_cases()) {
    benchmark::RegisterBenchmark((std::string("pathological/") + c.name).c_str(), match_case, c)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const bench::Case& c : bench::validation_cases()) {
    if (std::string(c.name).find("mismatch") != std::string::npos) continue;
    benchmark::RegisterBenchmark((std::string("compile/") + c.name).c_str(), compile_case, c)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}

const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
