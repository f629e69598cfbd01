// Whole-text matching with the compiled matcher: ns per match and MB/s for
// typical validation patterns (email, UUID, ISO date, user name, \w+ over
// non-ASCII text), a 1 MB text, Unicode word boundaries (DFA on ASCII text,
// NFA simulation otherwise), the pathological patterns that make backtracking
// engines exponential, and compilation time.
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
  state.SetLabel(expected ? "match" : "no match");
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

// Unicode word boundaries: ASCII texts run on a DFA, others on the NFA simulation.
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
    benchmark::RegisterBenchmark((std::string("compile/") + c.name).c_str(), compile_case, c)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}

const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
