// The general decimal-to-double conversion, through the standard library's
// correctly rounded std::from_chars, with its out-of-range answer split into
// overflow (no result) and underflow (a signed zero).
#include "json/number.hpp"

#include <charconv>
#include <system_error>

namespace tarnwick::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a token std::from_chars found out of range is too large (rather
// than too small): the decimal exponent of its first non-zero digit is then
// positive. Out-of-range values lie beyond 1e308 or below 1e-323, so the sign
// of that exponent cannot be wrong; exponents saturate far beyond both.
bool overflows(std::string_view token) {
  constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
  std::size_t i = token[0] == '-' ? 1 : 0;
  std::int64_t leading = 0;  // exponent of the first non-zero digit, before the 'e' part
  bool found = false;
  std::int64_t integer_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (!found && token[i] != '0') found = true;
    if (found) ++integer_digits;
  }
  leading = integer_digits - 1;
  if (i < token.size() && token[i] == '.') {
    std::int64_t position = 0;
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      --position;
      if (!found && token[i] != '0') {
        found = true;
        leading = position;
      }
    }
  }
  std::int64_t exponent = 0;
  if (i < token.size()) {  // 'e' or 'E'
    ++i;
    const bool negative = token[i] == '-';
    if (token[i] == '-' || token[i] == '+') ++i;
    for (; i < token.size(); ++i) {
      if (exponent < kSaturated) exponent = exponent * 10 + (token[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return leading + exponent > 0;
}

}  // namespace

std::optional<double> decimal_to_double(std::string_view token) noexcept {
  double value = 0.0;
  const std::errc error = std::from_chars(token.data(), token.data() + token.size(), value).ec;
  if (error == std::errc()) return value;
  if (error == std::errc::result_out_of_range && !overflows(token)) {
    return token[0] == '-' ? -0.0 : 0.0;
  }
  return std::nullopt;
}

double finite_token_value(std::string_view token) noexcept {
  DecimalParts parts;
  std::size_t i = 0;
  if (token[0] == '-') {
    parts.negative = true;
    i = 1;
  }
  std::size_t digits = 0;
  bool fraction = false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (is_digit(c)) {
      if (digits < 19) parts.mantissa = parts.mantissa * 10 + static_cast<unsigned>(c - '0');
      ++digits;
      if (fraction) --parts.exponent;
    } else if (c == '.') {
      fraction = true;
    } else {
      break;  // the exponent, which the exact path below only takes when short
    }
  }
  parts.mantissa_exact = digits <= 19;
  if (i < token.size()) {
    std::int64_t written = 0;
    bool negative = false;
    for (++i; i < token.size(); ++i) {
      if (token[i] == '-') negative = true;
      if (is_digit(token[i]) && written < 1000) written = written * 10 + (token[i] - '0');
    }
    parts.exponent += negative ? -written : written;
  }
  if (const std::optional<double> exact = exact_decimal_to_double(parts)) return *exact;
  return decimal_to_double(token).value_or(0.0);
}

}  // namespace tarnwick::json
