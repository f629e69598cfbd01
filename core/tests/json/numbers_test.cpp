// Numbers at the edges: the int64 boundary, integers far beyond it kept as
// text, doubles that a naive conversion rounds wrongly, subnormals, overflow.
// Expected doubles are Python's float(text), written as literals the compiler
// rounds exactly; random and halfway cases are checked against glibc's
// correctly rounded strtod.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "json/document.hpp"

namespace tarnwick::json {
namespace {

// Uses EXPECT rather than ASSERT so that one failing row reports and the loop goes on; callers
// check the kind with ASSERT before reading the value.
JsonValue parse_ok(const ParsedDocument& parsed, std::string_view input) {
  EXPECT_TRUE(parsed.ok()) << input << ": " << parsed.result.message();
  return parsed.document.root();
}

struct IntegerCase {
  std::string_view input;
  bool fits;
  // Only read when fits is true; rows that do not fit carry 0.
  std::int64_t value;  // when it fits
};

// "-0" stays an integer 0, not a float. Rows that do not fit must keep their full text, minus sign
// included.
const IntegerCase kIntegers[] = {
    {"9223372036854775807", true, INT64_MAX},
    {"-9223372036854775808", true, INT64_MIN},
    {"9223372036854775808", false, 0},
    {"-9223372036854775809", false, 0},
    {"1000000000000000000", true, 1000000000000000000},
    {"9999999999999999999", false, 0},    // 19 digits, beyond int64
    {"-9999999999999999999", false, 0},
    {"18446744073709551615", false, 0},   // 2**64 - 1
    {"18446744073709551616", false, 0},   // 2**64
    {"-18446744073709551616", false, 0},
    {"12345678901234567890", false, 0},   // 20 digits
    {"-0", true, 0},
};

TEST(NumberTest, IntegersFitInt64OrKeepTheirText) {
  for (const IntegerCase& c : kIntegers) {
    const ParsedDocument parsed = parse_document(c.input);
    const JsonValue value = parse_ok(parsed, c.input);
    if (c.fits) {
      ASSERT_EQ(value.kind(), JsonKind::JsonInt) << c.input;
      EXPECT_EQ(value.int_value(), c.value) << c.input;
    } else {
      ASSERT_EQ(value.kind(), JsonKind::JsonBigInt) << c.input;
      // The kept digits equal the whole input, sign included, with no normalisation.
      EXPECT_EQ(value.big_int_digits(), c.input);
    }
  }
}

TEST(NumberTest, FourHundredDigitIntegerIsKeptExactly) {
  std::string digits = "-";
  // The digits cycle through 1 to 9, so the text has no zeros and 400 digits in all.
  for (int i = 0; i < 400; ++i) digits += static_cast<char>('1' + i % 9);
  const std::string input = "[" + digits + ", 7]";
  const ParsedDocument parsed = parse_document(input);
  const JsonValue root = parse_ok(parsed, input);
  ASSERT_EQ(root.items().size(), 2u);
  ASSERT_EQ(root.items()[0].kind(), JsonKind::JsonBigInt);
  EXPECT_EQ(root.items()[0].big_int_digits(), digits);
  // The 7 after the long number checks that scanning resumes correctly after the comma.
  EXPECT_EQ(root.items()[1].int_value(), 7);
}

struct FloatCase {
  std::string input;
  double expected;
};

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Notable rows: "0e999999999" is zero, not out of range, because the mantissa is zero. A thousand
// ones with e-990 keeps ten integer digits. 400 zeros after the point then 1e300 is 10^-401 ×
// 10^300, giving 1e-101.
const FloatCase kFloats[] = {
    {"0.1", 0.1},
    {"0.30000000000000004", 0.30000000000000004},
    {"-0.0", -0.0},
    {"-0.0e-99999", -0.0},
    {"0e999999999", 0.0},
    {"1e22", 1e22},
    {"1e23", 1e23},  // 1 * 10**23 in doubles is 9.999999999999999e22
    {"123456789012345e-22", 1.23456789012345e-08},
    {"9007199254740993.0", 9007199254740992.0},  // tie, to even
    {"9007199254740991.5", 9007199254740992.0},
    {"900719925474099.25", 900719925474099.2},
    {"7.2057594037927933e16", 7.205759403792794e+16},
    {"1.00000000000000011102230246251565404236316680908203125", 1.0},  // exact tie
    {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
    {"123456789012345678901234567890e-10", 1.2345678901234567e+19},
    {"0.000000000000000000000000000001", 1e-30},
    {repeat("1", 1000) + "e-990", 1111111111.1111112},
    {"1e308", 1e308},
    {"1.7976931348623157e308", 1.7976931348623157e+308},
    {"1.7976931348623158e308", 1.7976931348623157e+308},
    {"17976931348623157" + repeat("0", 292) + ".0", 1.7976931348623157e+308},
    {"8.98846567431158e307", 8.98846567431158e+307},
    // Subnormals and underflow to a signed zero.
    {"2.2250738585072011e-308", 2.225073858507201e-308},
    {"2.2250738585072012e-308", 2.2250738585072014e-308},
    {"4.4501477170144023e-308", 4.4501477170144023e-308},
    {"5e-324", 5e-324},
    {"4.9406564584124654e-324", 5e-324},
    {"2.4703282292062328e-324", 5e-324},
    {"2.4703282292062327e-324", 0.0},
    {"1e-400", 0.0},
    {"-1e-400", -0.0},
    {"1e-99999999999999999999", 0.0},
    {"0." + repeat("0", 400) + "1e300", 1e-101},
};

TEST(NumberTest, FloatsAreCorrectlyRounded) {
  for (const FloatCase& c : kFloats) {
    const ParsedDocument parsed = parse_document(c.input);
    const JsonValue value = parse_ok(parsed, c.input);
    ASSERT_EQ(value.kind(), JsonKind::JsonFloat) << c.input;
    // Bit patterns are compared so that -0.0 and 0.0 differ, which plain == on doubles would not
    // show.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value.float_value()), std::bit_cast<std::uint64_t>(c.expected))
        << c.input << " gave " << value.float_value();
  }
}

// Each text exceeds the largest finite double. The last two are 10^309 written without an exponent
// and written as 10^-51 × 10^360. The error offset is the number's last byte, input.size() - 1.
TEST(NumberTest, OverflowIsOutOfRange) {
  for (const std::string& input :
       {std::string("1e309"), std::string("-1e309"), std::string("1.7976931348623159e308"),
        std::string("1e99999999999999999999"), "1" + repeat("0", 309) + ".0",
        "0." + repeat("0", 50) + "1e360"}) {
    const ParsedDocument parsed = parse_document(input);
    EXPECT_EQ(parsed.result.error, JsonError::kNumberOutOfRange) << input;
    EXPECT_EQ(parsed.result.offset, input.size() - 1) << input;
  }
}

// Both conversions must agree bit for bit, overflow included.
void expect_same_as_strtod(const std::string& text) {
  // Resets errno before strtod; the outcome is then judged by whether the result is infinite.
  errno = 0;
  const double expected = std::strtod(text.c_str(), nullptr);
  const ParsedDocument parsed = parse_document(text);
  // An infinite result means strtod overflowed, so the parser must refuse the text as out of range
  // rather than produce a value.
  if (std::isinf(expected)) {
    EXPECT_EQ(parsed.result.error, JsonError::kNumberOutOfRange) << text;
    return;
  }
  ASSERT_TRUE(parsed.ok()) << text;
  ASSERT_EQ(parsed.document.root().kind(), JsonKind::JsonFloat) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.document.root().float_value()),
            std::bit_cast<std::uint64_t>(expected))
      << text;
}

TEST(NumberTest, RandomDecimalsMatchStrtod) {
  // A fixed seed makes every run draw the same 20000 texts, so a failure can be reproduced.
  std::mt19937_64 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string text = random() % 2 ? "-" : "";
    // The mantissa has 1 to 25 digits with a nonzero first digit, so no row has a leading zero,
    // which would be an invalid number.
    const int digits = 1 + static_cast<int>(random() % 25);
    std::string mantissa(1, static_cast<char>('1' + random() % 9));
    for (int i = 1; i < digits; ++i) mantissa += static_cast<char>('0' + random() % 10);
    const int shape = static_cast<int>(random() % 3);  // integer, inner point, trailing fraction
    // Inserts the point after position 1 to digits - 1, never first or last, because a point with
    // no digit on one side is refused.
    if (shape == 1 && digits > 1) mantissa.insert(1 + random() % (digits - 1), ".");
    if (shape == 2) mantissa += ".5";
    text += mantissa;
    // Exponents run from -350 to 349. With up to 25 digits, this reaches overflow, subnormals and
    // underflow to zero.
    text += 'e' + std::to_string(static_cast<int>(random() % 700) - 350);
    expect_same_as_strtod(text);
  }
}

TEST(NumberTest, HalfwayPointsRoundToEven) {
  // The exact decimal expansion of the midpoint between two adjacent doubles
  // is a tie; a trailing 1 makes it round up, a smaller last digit down.
  std::mt19937_64 random(7);
  for (int round = 0; round < 2000; ++round) {
    const double low = std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFull);
    if (!std::isfinite(low) || low == 0.0) continue;
    const double high = std::nextafter(low, INFINITY);
    if (std::isinf(high)) continue;
    // The midpoint is formed in long double and printed with 780 fractional digits. Trailing zeros
    // are then stripped so the tie text ends at its last nonzero digit.
    const long double mid = (static_cast<long double>(low) + high) / 2;
    char buffer[900];
    std::snprintf(buffer, sizeof(buffer), "%.780Le", mid);
    std::string tie(buffer);
    const std::size_t e = tie.find('e');
    std::string mantissa = tie.substr(0, e);
    const std::string exponent = tie.substr(e);
    while (mantissa.back() == '0') mantissa.pop_back();
    expect_same_as_strtod(mantissa + exponent);
    // Digits after the last nonzero digit lift the value just above the midpoint, so this text
    // must round up while the bare tie rounds to even; both are checked against strtod.
    expect_same_as_strtod(mantissa + "00000000000000000001" + exponent);
  }
}

TEST(NumberTest, RandomIntegersAreExact) {
  std::mt19937_64 random(99);
  for (int round = 0; round < 20000; ++round) {
    std::string text = random() % 2 ? "-" : "";
    // Draws 1 to 22 digits with no leading zero, so texts both fit and exceed 64 bits.
    const int digits = 1 + static_cast<int>(random() % 22);
    text += static_cast<char>('1' + random() % 9);
    for (int i = 1; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    const ParsedDocument parsed = parse_document(text);
    ASSERT_TRUE(parsed.ok()) << text;
    const JsonValue value = parsed.document.root();
    // strtoll sets errno only on failure, so it is cleared first. ERANGE then marks texts beyond
    // long long, which must come back as big integers with their text unchanged.
    errno = 0;
    const long long expected = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) {
      ASSERT_EQ(value.kind(), JsonKind::JsonBigInt) << text;
      EXPECT_EQ(value.big_int_digits(), text);
    } else {
      ASSERT_EQ(value.kind(), JsonKind::JsonInt) << text;
      EXPECT_EQ(value.int_value(), expected) << text;
    }
  }
}

}  // namespace
}  // namespace tarnwick::json
