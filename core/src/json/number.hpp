// Converting a JSON number token with a fraction or exponent to the nearest
// double, exactly as Python's float(text) does: correctly rounded, values
// below the smallest subnormal becoming a signed zero. A token whose value
// rounds beyond the largest double has no result (the caller reports
// "number out of range").
//
// Most consumers never need the value: a type test only asks whether a token
// is a float at all. So the scanner decides from the token's digits alone
// whether it is finite (converting only the rare token that comes near the
// largest double) and hands over a FloatToken, which converts on demand.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnwick::json {

// Parts of a token the scanner gathered while checking its syntax.
struct DecimalParts {
  std::uint64_t mantissa = 0;      // the first digits, as an integer
  bool mantissa_exact = false;     // true when `mantissa` holds every digit
  std::int64_t exponent = 0;       // the power of ten applied to `mantissa`
  bool negative = false;
};

// The fast path: exact when the mantissa and the power of ten are both exact
// doubles, so one IEEE operation rounds correctly. nullopt when it does not apply.
inline std::optional<double> exact_decimal_to_double(const DecimalParts& parts) noexcept {
  constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  if (!parts.mantissa_exact || parts.mantissa > kExactLimit) return std::nullopt;
  if (parts.exponent < -22 || parts.exponent > 22) return std::nullopt;
  double value = static_cast<double>(parts.mantissa);
  value = parts.exponent >= 0 ? value * kPowers[parts.exponent] : value / kPowers[-parts.exponent];
  return parts.negative ? -value : value;
}

// Any grammatical JSON number token (with its sign).
std::optional<double> decimal_to_double(std::string_view token) noexcept;

// Whether a token whose digits (all of them, leading zeros included) are
// `digits` long, scaled by 10^`exponent`, is surely below the largest double:
// its value is below 10^(digits + exponent), and 10^308 is finite.
inline bool surely_finite(std::size_t digits, std::int64_t exponent) noexcept {
  constexpr std::int64_t kFiniteDecade = 308;
  return static_cast<std::int64_t>(digits) + exponent <= kFiniteDecade;
}

// The value of a grammatical token with a fraction or exponent that is known
// to be finite (the scanner has checked it).
double finite_token_value(std::string_view token) noexcept;

// A number token with a fraction or exponent, known finite, with the parts
// the scanner gathered; value() converts it.
struct FloatToken {
  std::string_view text;
  DecimalParts parts;

  double value() const noexcept {
    if (const std::optional<double> exact = exact_decimal_to_double(parts)) return *exact;
    return finite_token_value(text);
  }
};

}  // namespace tarnwick::json
