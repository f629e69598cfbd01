// The `expected` texts of the code table: what the schema required where a
// violation happened. Texts that need the interpreter (the literal's or the
// bound's rendering, a class name, an exception text) are rendered by the
// extension and passed in here as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors/quoted.hpp"

namespace tarnwick::errors {

// The value text of "missing_key" and "missing_attribute".
inline constexpr std::string_view kMissingValue = "missing";

namespace expected {

inline constexpr std::string_view kNoUnexpectedKey = "no unexpected key";
inline constexpr std::string_view kPassingPredicate = "a passing predicate";
inline constexpr std::string_view kFiniteValue = "a finite (non-cyclic) value";
inline constexpr std::string_view kUnchangedValue = "a value that does not change while it is checked";
inline constexpr std::string_view kResolvedRecursion = "a resolved recursive value";
inline constexpr std::string_view kValidJson = "valid JSON";
inline constexpr std::string_view kSchemaMember = "a member of the schema's set";

// "the literal <constant_text>"
std::string literal(std::string_view constant_text);
// "list of length 2", or "tuple of length at least 2" when there is a tail.
std::string sequence_length(bool is_tuple, uint64_t prefix_length, bool has_tail);
// "required key \"name\"" (the name through `quoted`)
std::string required_key(std::string_view name, IsPrintable is_printable);
// "attribute \"name\""
std::string attribute(std::string_view name, IsPrintable is_printable);
// "not <inner_description>"
std::string complement(std::string_view inner_description);

// The four order bounds, with their codes and texts ("> 0", "<= 2.5").
enum class Bound { Ge, Gt, Le, Lt };
const char* bound_code(Bound bound);
std::string bound(Bound bound, std::string_view bound_text);

// "length >= 3" and "length <= 5"
std::string min_length(uint64_t minimum);
std::string max_length(uint64_t maximum);
// "a multiple of <divisor_text>"
std::string multiple_of(std::string_view divisor_text);
// "a predicate that does not raise (raised <exception_text>)"
std::string predicate_error(std::string_view exception_text);
// "a string matching \"pattern\""
std::string pattern(std::string_view pattern_text, IsPrintable is_printable);
// "at most 512 levels of nesting" / "at most 128 levels of recursion"
std::string nesting_limit(uint64_t levels);
std::string recursion_limit(uint64_t levels);
// The expected text of "too_many_errors": "at most {} errors".
std::string violation_cap(uint64_t listed);

// The expected text of "union_error": the descriptions of a union's
// alternatives, in order, at most kMaxShown of them.
class UnionAlternatives {
 public:
  static constexpr size_t kMaxShown = 64;

  // Keeps the description while fewer than kMaxShown are kept; past that
  // only records that alternatives were left out (the caller may stop then).
  void add(std::string description);
  bool left_out() const noexcept { return left_out_; }
  // "one of: a, b", or "one of: a, b, ..." when alternatives were left out.
  std::string text() const;

 private:
  std::vector<std::string> shown_;
  bool left_out_ = false;
};

}  // namespace expected
}  // namespace tarnwick::errors
