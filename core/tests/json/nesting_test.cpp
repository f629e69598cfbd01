// The nesting limit: 200 containers deep is accepted, the 201st opening
// bracket is refused where it stands, and hostile depth costs neither stack
// nor time.
#include <gtest/gtest.h>

#include <string>

#include "json/discard_builder.hpp"
#include "json/document.hpp"
#include "json/scanner.hpp"

namespace tarnwick::json {
namespace {

// Builds depth copies of open, then inner, then depth copies of close, so nested(2, "[", "]") is
// "[[1]]". For a two-container open such as "[{\"k\":", the close must list the closers in
// reverse, "}]".
std::string nested(std::size_t depth, std::string_view open, std::string_view close,
                   std::string_view inner = "1") {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += open;
  out += inner;
  for (std::size_t i = 0; i < depth; ++i) out += close;
  return out;
}

TEST(NestingTest, TwoHundredLevelsAreAccepted) {
  // All five reach exactly 200 containers. The mixed form counts two per repetition, and the last
  // two use 199 levels plus an empty [] or {} as the 200th.
  for (const std::string& input :
       {nested(200, "[", "]"), nested(200, "{\"k\":", "}"), nested(100, "[{\"k\":", "}]"),
        nested(199, "[", "]", "[]"), nested(199, "[", "]", "{}")}) {
    const ParsedDocument parsed = parse_document(input);
    ASSERT_TRUE(parsed.ok()) << parsed.result.message();
    std::size_t depth = 0;
    for (JsonValue node = parsed.document.root();;) {
      if (node.kind() == JsonKind::JsonArray && !node.items().empty()) {
        node = node.items()[0];
      } else if (node.kind() == JsonKind::JsonObject && !node.members().empty()) {
        node = node.members()[0].value;
      } else {
        depth += node.kind() == JsonKind::JsonArray || node.kind() == JsonKind::JsonObject;
        break;
      }
      ++depth;
    }
    EXPECT_EQ(depth, 200u);
  }
}

TEST(NestingTest, TheTwoHundredAndFirstLevelIsRefusedAtItsBracket) {
  struct Case {
    std::string input;
    std::size_t offset;
  };
  for (const Case& c : {
           // Expected offsets point at the refused opener. For objects each level is the 5 bytes
           // {"k":, so the 201st brace is at 200 × 5. In the last case the first sibling fills
           // offsets 1 to 399 and the comma sits at 400. The second sibling starts at 401 one
           // level down, so its 200th bracket, at 401 + 199, is level 201. This shows that closing
           // the first sibling lowered the depth again.
           Case{nested(201, "[", "]"), 200},
           Case{nested(201, "{\"k\":", "}"), 200 * 5},
           Case{nested(200, "[", "]", "{}"), 200},
           Case{"[" + nested(199, "[", "]") + "," + nested(201, "[", "]") + "]", 401 + 199},
       }) {
    DiscardBuilder builder;
    const ScanResult result = scan(c.input, builder);
    EXPECT_EQ(result.error, JsonError::kRecursionLimitExceeded);
    EXPECT_EQ(result.offset, c.offset);
    EXPECT_EQ(parse_document(c.input).result.error, JsonError::kRecursionLimitExceeded);
  }
}

TEST(NestingTest, HostileDepthStopsAtTheLimit) {
  // Ten million brackets: refused after 201 of them.
  const std::string input(10'000'000, '[');
  const ParsedDocument parsed = parse_document(input);
  EXPECT_EQ(parsed.result.error, JsonError::kRecursionLimitExceeded);
  EXPECT_EQ(parsed.result.offset, 200u);
}

TEST(NestingTest, ManySiblingsAtTheLimitDepth) {
  // Width at full depth: the counts of each level stay separate.
  std::string inner = "[";
  for (int i = 0; i < 1000; ++i) inner += i ? ",[]" : "[]";
  inner += "]";
  // The 198 outer levels put the two inner arrays at level 199, and their 1000 empty arrays each
  // at level 200, exactly the limit.
  const std::string input = nested(198, "[", "]", inner + "," + inner);
  const ParsedDocument parsed = parse_document(input);
  ASSERT_TRUE(parsed.ok()) << parsed.result.message();
  JsonValue node = parsed.document.root();
  // 197 steps from the root reach the 198th array, whose two items are the wide inner arrays.
  for (int i = 0; i < 197; ++i) node = node.items()[0];
  ASSERT_EQ(node.items().size(), 2u);
  EXPECT_EQ(node.items()[1].items().size(), 1000u);
}

}  // namespace
}  // namespace tarnwick::json
