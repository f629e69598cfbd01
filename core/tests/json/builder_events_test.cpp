// What a builder is told: events in document order, keys apart from string
// values, container sizes at the close, string flags, and a builder's
// request to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "json/scanner.hpp"

namespace tarnwick::json {
namespace {

using namespace std::string_view_literals;

// Writes one token per event; stops the scan at event number `stop_at`.
class RecordingBuilder {
 public:
  // The default −1 matches no event number, so every event is recorded.
  explicit RecordingBuilder(int stop_at = -1) : stop_at_(stop_at) {}

  bool null_value() { return record("null"); }
  bool bool_value(bool value) { return record(value ? "true" : "false"); }
  bool int_value(std::int64_t value) { return record("int " + std::to_string(value)); }
  bool big_int_value(std::string_view digits) { return record("big " + std::string(digits)); }
  // std::to_string prints a double with six decimals, hence "float -2.500000" in the expected log.
  bool float_value(const FloatToken& token) { return record("float " + std::to_string(token.value())); }
  bool string_value(std::string_view text, StringInfo info) { return record("str " + text_of(text, info)); }
  bool key(std::string_view text, StringInfo info) { return record("key " + text_of(text, info)); }
  bool begin_array() { return record("["); }
  bool end_array(std::size_t count) { return record("]" + std::to_string(count)); }
  bool begin_object() { return record("{"); }
  bool end_object(std::size_t count) { return record("}" + std::to_string(count)); }

  const std::string& log() const { return log_; }

 private:
  static std::string text_of(std::string_view text, StringInfo info) {
    // The suffixes show the flags: /utf8 when the text is not ASCII, /esc when the source held an
    // escape.
    return std::string(text) + (info.ascii ? "" : "/utf8") + (info.escaped ? "/esc" : "");
  }

  bool record(const std::string& event) {
    // events_ counts every event, the refused one included; event number stop_at (counting from 0)
    // returns false without being logged, so the log holds exactly stop_at events.
    if (events_++ == stop_at_) return false;
    if (!log_.empty()) log_ += " | ";
    log_ += event;
    return true;
  }

  int stop_at_;
  int events_ = 0;
  std::string log_;
};

static_assert(Builder<RecordingBuilder>);

TEST(BuilderEventsTest, EventsInDocumentOrderWithCounts) {
  RecordingBuilder builder;
  const ScanResult result =
      scan(R"({"a": [1, -2.5, "x", null, true, false, 99999999999999999999], "b": {}, "a": []})", builder);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(builder.log(),
            "{ | key a | [ | int 1 | float -2.500000 | str x | null | true | false | "
            "big 99999999999999999999 | ]7 | key b | { | }0 | key a | [ | ]0 | }3");
}

TEST(BuilderEventsTest, StringFlagsDescribeTheDecodedText) {
  RecordingBuilder builder;
  const ScanResult result =
      scan("{\"k\\u0041\": [\"plain\", \"caf\xC3\xA9\", \"\\u00e9\", \"tab\\t\", \"\xC3\xA9\\n\"]}", builder);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(builder.log(),
            "{ | key kA/esc | [ | str plain | str caf\xC3\xA9/utf8 | str \xC3\xA9/utf8/esc | "
            "str tab\t/esc | str \xC3\xA9\n/utf8/esc | ]5 | }1");
}

TEST(BuilderEventsTest, ABuilderCanStopTheScanAtAnyEvent) {
  const std::string_view input = R"([{"a": "x"}, 1, [true]])";
  RecordingBuilder full;
  ASSERT_TRUE(scan(input, full).ok());
  // Events are separated by " | ", so their number is the separator count plus one.
  const int events = static_cast<int>(std::count(full.log().begin(), full.log().end(), '|')) + 1;
  for (int stop = 0; stop < events; ++stop) {
    RecordingBuilder builder(stop);
    const ScanResult result = scan(input, builder);
    EXPECT_EQ(result.error, JsonError::kBuilderAborted) << stop;
    EXPECT_FALSE(is_syntax_error(result.error));
    EXPECT_EQ(result.message(), "");
    // Nothing is reported after the refused event.
    const int recorded = builder.log().empty()
                             ? 0
                             : static_cast<int>(std::count(builder.log().begin(), builder.log().end(), '|')) + 1;
    EXPECT_EQ(recorded, stop);
  }
}

TEST(BuilderEventsTest, NoEventForTheRefusedBracket) {
  RecordingBuilder builder;
  // The 201st bracket passes the nesting limit: 200 begin_array events are recorded, and the
  // refused bracket gets none.
  std::string input(201, '[');
  const ScanResult result = scan(input, builder);
  EXPECT_EQ(result.error, JsonError::kRecursionLimitExceeded);
  EXPECT_EQ(std::count(builder.log().begin(), builder.log().end(), '['), 200);
}

// A builder that names the key it expects next: the scanner matches it in
// place (the key then arrives as the builder's own text) or scans the key as
// any other, with the same events and the same errors.
class ExpectingBuilder : public RecordingBuilder {
 public:
  explicit ExpectingBuilder(std::string_view expected) : expected_(expected) {}
  std::string_view expected_key() const { return expected_; }
  bool key(std::string_view text, StringInfo info) {
    // The pointer comparison tells whether the scanner passed back the builder's own view, that
    // is, matched the key in place, rather than text from the input.
    if (text.data() == expected_.data()) ++matched_in_place;
    return RecordingBuilder::key(text, info);
  }
  int matched_in_place = 0;

 private:
  std::string_view expected_;
};

static_assert(Builder<ExpectingBuilder>);

TEST(BuilderEventsTest, AnExpectedKeyIsMatchedInPlaceOnlyWhereTheInputSpellsIt) {
  struct Case {
    std::string_view input;
    int matched_in_place;
  };
  // Only a raw "id" counts: a longer or shorter name or an escaped spelling is scanned as usual,
  // and a key closed before a missing colon is still matched once.
  for (const Case& c : {Case{R"({"id": 1, "id": 2})", 2}, Case{R"({"idx": 1})", 0}, Case{R"({"i": 1})", 0},
                        Case{R"({"i\u0064": 1})", 0}, Case{R"({"id)", 0}, Case{R"({"id")", 1},
                        Case{R"({"id" 1})", 1}, Case{R"({"id": 1, "a": {"id": [], "b": 3}})", 2}}) {
    ExpectingBuilder expecting("id");
    RecordingBuilder plain;
    const ScanResult with = scan(c.input, expecting);
    const ScanResult without = scan(c.input, plain);
    // Matching in place must not change the outcome: the error, the offset and the log must equal
    // those of a plain scan.
    EXPECT_EQ(with.error, without.error) << c.input;
    EXPECT_EQ(with.offset, without.offset) << c.input;
    EXPECT_EQ(expecting.log(), plain.log()) << c.input;
    EXPECT_EQ(expecting.matched_in_place, c.matched_in_place) << c.input;
  }
}

}  // namespace
}  // namespace tarnwick::json
