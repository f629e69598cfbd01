// Throughput (MB/s, decimal) of parse_document on two generated 1 MB
// documents — object-heavy records and a number-heavy matrix — (copying its
// texts, and borrowing them from the input), and of the
// bare scan with the discarding builder, which bounds what any builder can reach.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "json/discard_builder.hpp"
#include "json/document.hpp"
#include "json/scanner.hpp"

namespace {

using namespace tarnwick::json;

constexpr std::size_t kTargetSize = 1'000'000;

// Records as a web API returns them: short keys repeated across objects,
// short strings (a few with escapes or non-ASCII text), small integers,
// booleans, nested objects and arrays.
std::string object_document() {
  std::mt19937_64 random(1);
  std::string out = "[";
  for (int i = 0; out.size() < kTargetSize; ++i) {
    if (i) out += ", ";
    const std::string n = std::to_string(random() % 100000);
    out += "{\"id\": " + std::to_string(i) + ", \"name\": \"user_" + n + "\", \"email\": \"user" + n +
           "@example.com\", \"active\": " + (random() % 2 ? "true" : "false") +
           ", \"score\": " + std::to_string(random() % 1000) + "." + std::to_string(random() % 100) +
           ", \"tags\": [\"alpha\", \"beta\", \"gamma\"], \"address\": {\"street\": \"" +
           (i % 10 == 0 ? "Stra\xC3\x9F" "e 5" : i % 10 == 1 ? "Line\\n2" : "Main St 5") +
           "\", \"city\": \"Springfield\", \"zip\": \"" + n + "\"}, \"parent\": null}";
  }
  return out + "]";
}

// Rows of full-precision doubles and integers of every size.
std::string number_document() {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  std::string out = "[";
  char buffer[32];
  for (int row = 0; out.size() < kTargetSize; ++row) {
    out += row ? ",\n[" : "\n[";
    for (int column = 0; column < 16; ++column) {
      if (column) out += ", ";
      char* end;
      if (column % 2 == 0) {
        end = std::to_chars(buffer, buffer + sizeof(buffer), real(random)).ptr;
      } else {
        end = std::to_chars(buffer, buffer + sizeof(buffer),
                            static_cast<std::int64_t>(random() >> (random() % 64))).ptr;
      }
      out.append(buffer, end);
    }
    out += "]";
  }
  return out + "\n]";
}

void set_rate(benchmark::State& state, const std::string& document) {
  const double bytes = static_cast<double>(document.size()) * static_cast<double>(state.iterations());
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void tree(benchmark::State& state, const std::string& document, TextStorage storage) {
  for (auto _ : state) {
    ParsedDocument parsed = parse_document(document, storage);
    if (!parsed.ok()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(parsed);
  }
  set_rate(state, document);
}

void discard(benchmark::State& state, const std::string& document) {
  for (auto _ : state) {
    DiscardBuilder builder;
    const ScanResult result = scan(document, builder);
    if (!result.ok()) state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(result);
  }
  set_rate(state, document);
}

const std::string& objects() {
  static const std::string document = object_document();
  return document;
}

const std::string& numbers() {
  static const std::string document = number_document();
  return document;
}

void BM_TreeObjects(benchmark::State& state) { tree(state, objects(), TextStorage::kCopy); }
void BM_TreeNumbers(benchmark::State& state) { tree(state, numbers(), TextStorage::kCopy); }
void BM_TreeObjectsBorrowing(benchmark::State& state) { tree(state, objects(), TextStorage::kBorrowInput); }
void BM_ScanObjects(benchmark::State& state) { discard(state, objects()); }
void BM_ScanNumbers(benchmark::State& state) { discard(state, numbers()); }

BENCHMARK(BM_TreeObjects);
BENCHMARK(BM_TreeNumbers);
BENCHMARK(BM_TreeObjectsBorrowing);
BENCHMARK(BM_ScanObjects);
BENCHMARK(BM_ScanNumbers);

}  // namespace

BENCHMARK_MAIN();
