// The line/column rule over offsets inside, at and past the end of the input.
#include <gtest/gtest.h>

#include <string_view>

#include "json/position.hpp"

namespace tarnwick::json {
namespace {

struct PositionCase {
  std::string_view input;
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

const PositionCase kCases[] = {
    {"", 0, 1, 0},
    {"", 5, 1, 0},
    {"abc", 0, 1, 1},
    {"abc", 2, 1, 3},
    {"abc", 3, 1, 3},        // at the end: the column after the last byte
    {"abc", 99, 1, 3},
    {"a\nbc", 1, 2, 0},      // a line feed starts the next line
    {"a\nbc", 2, 2, 1},
    {"a\nbc", 4, 2, 2},
    {"a\n", 2, 2, 0},
    {"\n\n\n", 3, 4, 0},
    {"ab\r\ncd", 4, 2, 1},   // a carriage return is an ordinary byte
    {"ab\rcd", 4, 1, 5},
    {"x\n\xC3\xA9y", 4, 2, 3},  // columns count bytes
};

TEST(PositionTest, Table) {
  for (const PositionCase& c : kCases) {
    const TextPosition position = error_position(c.input, c.offset);
    EXPECT_EQ(position.line, c.line) << c.input << " @" << c.offset;
    EXPECT_EQ(position.column, c.column) << c.input << " @" << c.offset;
  }
}

TEST(PositionTest, ErrorTextNamesLineAndColumn) {
  const ScanResult result{JsonError::kExpectedColon, 7};
  EXPECT_EQ(error_text("{\n  \"a\" 1}", result).view(), "expected `:` at line 2 column 6");
  const ScanResult eof{JsonError::kEofWhileParsingString, 3};
  EXPECT_EQ(error_text("\"ab", eof).view(), "EOF while parsing a string at line 1 column 3");
}

}  // namespace
}  // namespace tarnwick::json
