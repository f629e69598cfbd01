// Converting a JSON number token with a fraction or exponent to the nearest
// double, exactly as Python's float(text) does: correctly rounded, values
// below the smallest subnormal becoming a signed zero. A token whose value
// rounds beyond the largest double has no result (the caller reports
// "number out of range").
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

}  // namespace tarnwick::json
