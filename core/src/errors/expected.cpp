// The expected texts of the code table.
#include "errors/expected.hpp"

#include <utility>

#include "errors/codes.hpp"

namespace tarnwick::errors::expected {

namespace {
std::string joined(std::string_view head, std::string_view tail) {
  std::string out;
  // Reserving the combined size means the two appends allocate once.
  out.reserve(head.size() + tail.size());
  out += head;
  out += tail;
  return out;
}
}  // namespace

std::string literal(std::string_view constant_text) { return joined("the literal ", constant_text); }

std::string sequence_length(bool is_tuple, uint64_t prefix_length, bool has_tail) {
  std::string out = is_tuple ? "tuple" : "list";
  // sequence_length(true, 2, true) gives "tuple of length at least 2"; (false, 3, false) gives
  // "list of length 3".
  out += has_tail ? " of length at least " : " of length ";
  out += std::to_string(prefix_length);
  return out;
}

std::string required_key(std::string_view name, IsPrintable is_printable) {
  return joined("required key ", quoted(name, is_printable));
}

std::string attribute(std::string_view name, IsPrintable is_printable) {
  return joined("attribute ", quoted(name, is_printable));
}

std::string complement(std::string_view inner_description) { return joined("not ", inner_description); }

const char* bound_code(Bound bound) {
  switch (bound) {
    case Bound::Ge: return codes::kGreaterThanEqual;
    case Bound::Gt: return codes::kGreaterThan;
    case Bound::Le: return codes::kLessThanEqual;
    case Bound::Lt: return codes::kLessThan;
  }
  // The switch covers all four enumerators; this line is reached only for a value outside them,
  // such as one cast from an integer.
  return codes::kGreaterThanEqual;
}

std::string bound(Bound bound, std::string_view bound_text) {
  std::string_view op;
  // For a value outside the four enumerators, `op` stays empty and only bound_text is returned.
  switch (bound) {
    case Bound::Ge: op = ">= "; break;
    case Bound::Gt: op = "> "; break;
    case Bound::Le: op = "<= "; break;
    case Bound::Lt: op = "< "; break;
  }
  return joined(op, bound_text);
}

std::string min_length(uint64_t minimum) { return joined("length >= ", std::to_string(minimum)); }
std::string max_length(uint64_t maximum) { return joined("length <= ", std::to_string(maximum)); }

std::string multiple_of(std::string_view divisor_text) { return joined("a multiple of ", divisor_text); }

std::string predicate_error(std::string_view exception_text) {
  std::string out = joined("a predicate that does not raise (raised ", exception_text);
  out += ')';
  return out;
}

std::string pattern(std::string_view pattern_text, IsPrintable is_printable) {
  return joined("a string matching ", quoted(pattern_text, is_printable));
}

std::string nesting_limit(uint64_t levels) {
  return "at most " + std::to_string(levels) + " levels of nesting";
}

std::string violation_cap(uint64_t listed) { return "at most " + std::to_string(listed) + " errors"; }

std::string recursion_limit(uint64_t levels) {
  return "at most " + std::to_string(levels) + " levels of recursion";
}

void UnionAlternatives::add(std::string description) {
  // After kMaxShown descriptions are kept, each later one is dropped and only `left_out_` records
  // it: the 65th call sets it, and the shown list stays at 64.
  if (shown_.size() == kMaxShown) {
    left_out_ = true;
    return;
  }
  shown_.push_back(std::move(description));
}

std::string UnionAlternatives::text() const {
  // With nothing added the result is just "one of: ".
  std::string out = "one of: ";
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (i != 0) out += ", ";
    out += shown_[i];
  }
  // Shown ["int", "str"] with alternatives left out gives "one of: int, str, ...".
  if (left_out_) out += ", ...";
  return out;
}

}  // namespace tarnwick::errors::expected
