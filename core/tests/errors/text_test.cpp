// The 80-character bound on rendered texts.
#include "errors/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::errors {
namespace {

// Concatenates count copies of unit; a count of 0 gives the empty string.
std::string repeat(std::string_view unit, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// Texts of up to 80 characters come back unchanged. Longer texts keep their first 80 characters
// and gain "...", so inputs of 81 and 200 characters give the same result.
TEST(CutText, KeepsEightyCharactersAndMarksTheCut) {
  EXPECT_EQ(cut_text(""), "");
  EXPECT_EQ(cut_text(repeat("a", 80)), repeat("a", 80));
  EXPECT_EQ(cut_text(repeat("a", 81)), repeat("a", 80) + "...");
  EXPECT_EQ(cut_text(repeat("a", 200)), repeat("a", 80) + "...");
}

// 80 é characters take 160 bytes but only 80 code points, so they stay whole. "x" followed by 80 é
// is 81 code points, so it is cut after x and 79 é.
TEST(CutText, CountsCodePointsNotBytes) {
  const std::string e_acute = "\xc3\xa9";
  const std::string emoji = "\xf0\x9f\x98\x80";
  EXPECT_EQ(cut_text(repeat(e_acute, 80)), repeat(e_acute, 80));
  EXPECT_EQ(cut_text(repeat(emoji, 81)), repeat(emoji, 80) + "...");
  EXPECT_EQ(cut_text("x" + repeat(e_acute, 80)), "x" + repeat(e_acute, 79) + "...");
}

}  // namespace
}  // namespace tarnwick::errors
