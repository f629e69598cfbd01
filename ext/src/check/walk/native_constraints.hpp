// Deciding a refinement's constraints without the interpreter, where the
// answer is certainly the one the interpreter would give: length bounds on
// a length the adapter reads natively, numeric bounds between an exact int
// (within 64 bits) or an exact float and a bound that is one too, compared
// exactly as Python compares int and float (NaN fails every bound), and a
// pattern on the UTF-8 text of an exact str. Any other constraint or value
// leaves the whole decision to the interpreter (`constraints_hold`), so a
// subclass overriding comparison, a bool, a huge int or a bound of another
// type is still compared by `PyObject_RichCompare`.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "check/walk/context.hpp"
#include "check/walk/pattern_hook.hpp"
#include "check/walk/precompute.hpp"

namespace tarnwick::check {

// A number read without the interpreter: an exact int within 64 bits or an exact float.
struct NativeNumber {
  bool is_int = false;
  int64_t integer = 0;
  double real = 0.0;
};

namespace native_detail {

inline constexpr double kTwoTo63 = 9223372036854775808.0;

template <typename Number>
int sign_of(Number a, Number b) noexcept {
  return a < b ? -1 : a > b ? 1 : 0;
}

// The sign of `integer - real`, exact: the real is split into its integral
// part (within int64 range) and its fraction, so no rounding takes place.
inline int compare_int_real(int64_t integer, double real) noexcept {
  if (std::isnan(real)) return 2;
  if (real >= kTwoTo63) return -1;
  if (real < -kTwoTo63) return 1;
  const double whole = std::trunc(real);
  const int by_whole = sign_of(integer, int64_t(whole));
  if (by_whole != 0) return by_whole;
  return sign_of(whole, real);  // the integer equals `whole`
}

}  // namespace native_detail

// The number a pooled bound holds, when it is an exact int within 64 bits or an exact float.
inline bool native_bound(PyObject* bound, NativeNumber& out) noexcept {
  if (PyFloat_CheckExact(bound)) {
    out.is_int = false;
    out.real = PyFloat_AS_DOUBLE(bound);
    return true;
  }
  if (!PyLong_CheckExact(bound)) return false;
#if PY_VERSION_HEX >= 0x030C0000
  if (PyUnstable_Long_IsCompact(reinterpret_cast<PyLongObject*>(bound))) {
    out.is_int = true;
    out.integer = int64_t(PyUnstable_Long_CompactValue(reinterpret_cast<PyLongObject*>(bound)));
    return true;
  }
#endif
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow(bound, &overflow);
  if (overflow != 0 || (value == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    return false;
  }
  out.is_int = true;
  out.integer = value;
  return true;
}

// The sign of `a - b` (-1, 0, 1), exact for every pair of int64 and double; 2 when
// either is NaN (unordered: every bound fails).
inline int compare_numbers(const NativeNumber& a, const NativeNumber& b) noexcept {
  if (a.is_int && b.is_int) return native_detail::sign_of(a.integer, b.integer);
  if (a.is_int) return native_detail::compare_int_real(a.integer, b.real);
  if (b.is_int) {
    int reversed = native_detail::compare_int_real(b.integer, a.real);
    return reversed == 2 ? 2 : -reversed;
  }
  if (std::isnan(a.real) || std::isnan(b.real)) return 2;
  return native_detail::sign_of(a.real, b.real);
}

// Whether the order `sign` (from compare_numbers) satisfies the bound `kind`.
inline bool bound_satisfied(ir::ConstraintKind kind, int sign) noexcept {
  if (sign == 2) return false;
  switch (kind) {
    case ir::ConstraintKind::Ge: return sign >= 0;
    case ir::ConstraintKind::Gt: return sign > 0;
    case ir::ConstraintKind::Le: return sign <= 0;
    case ir::ConstraintKind::Lt: return sign < 0;
    default: return false;
  }
}

// Whether a length bound holds for `value`: 1 or 0, -1 when the length is
// not read natively.
template <typename Value>
int native_length_answer(ir::ConstraintKind kind, uint64_t limit, const Value& value) noexcept {
  std::size_t length = 0;
  if (!value.native_length(length)) return -1;
  return (kind == ir::ConstraintKind::MinLen ? length < limit : length > limit) ? 0 : 1;
}

// Whether the compiled pattern matches `value`'s text: 1 or 0, -1 when the
// value is not an exact str with UTF-8 text.
template <typename Value>
int native_pattern_answer(WalkContext& context, const CompiledPattern& compiled, const Value& value) {
  std::string_view text;
  std::string scratch;
  if (!value.exact_text(text, scratch)) return -1;
  const int matched = pattern_matches(compiled, text);
  if (matched < 0) context.fold_exception();  // out of memory, as the interpreter's path folds it
  return matched == 1 ? 1 : 0;
}

// A value's number, read at the first bound that needs it and kept for the
// others (a JSON float token is converted once).
template <typename Value>
class LazyNumber {
 public:
  explicit LazyNumber(const Value& value) noexcept : value_(value) {}
  // The number, or null when the value has none read natively.
  const NativeNumber* get() noexcept {
    if (read_ < 0) read_ = value_.native_number(number_) ? 1 : 0;
    return read_ == 1 ? &number_ : nullptr;
  }

 private:
  const Value& value_;
  NativeNumber number_;
  int read_ = -1;
};

// 1 or 0 when every constraint is decided natively for `value`; -1 otherwise.
template <typename Value>
int native_constraints_answer(WalkContext& context, std::span<const ir::Constraint> constraints,
                              const Value& value) {
  using ir::ConstraintKind;
  LazyNumber<Value> number(value);
  for (const ir::Constraint& constraint : constraints) {
    int answer = -1;
    switch (constraint.kind) {
      case ConstraintKind::MinLen:
      case ConstraintKind::MaxLen: answer = native_length_answer(constraint.kind, constraint.value, value); break;
      case ConstraintKind::Ge:
      case ConstraintKind::Gt:
      case ConstraintKind::Le:
      case ConstraintKind::Lt: {
        const NativeNumber* read = number.get();
        PyObject* pooled = context.pool.at(constraint.value);
        NativeNumber bound;
        if (!read || !pooled || !native_bound(pooled, bound)) return -1;
        answer = bound_satisfied(constraint.kind, compare_numbers(*read, bound)) ? 1 : 0;
        break;
      }
      case ConstraintKind::Regex: {
        const CompiledPattern* compiled = context.precompute ? context.precompute->pattern(constraint) : nullptr;
        if (!compiled) return -1;
        answer = native_pattern_answer(context, *compiled, value);
        break;
      }
      default: return -1;
    }
    if (answer != 1) return answer;
  }
  return 1;
}

}  // namespace tarnwick::check
