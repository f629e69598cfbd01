// Exact comparison of int64 and double, as Python compares int and float.
#include "check/walk/native_constraints.hpp"

namespace tarnwick::check {
namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

template <typename Number>
int sign_of(Number a, Number b) noexcept {
  return a < b ? -1 : a > b ? 1 : 0;
}

// The sign of `integer - real`, exact: the real is split into its integral
// part (within int64 range) and its fraction, so no rounding takes place.
int compare_int_real(int64_t integer, double real) noexcept {
  if (std::isnan(real)) return 2;
  if (real >= kTwoTo63) return -1;
  if (real < -kTwoTo63) return 1;
  const double whole = std::trunc(real);
  const int by_whole = sign_of(integer, int64_t(whole));
  if (by_whole != 0) return by_whole;
  return sign_of(whole, real);  // the integer equals `whole`
}

}  // namespace

bool native_bound(PyObject* bound, NativeNumber& out) noexcept {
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

int compare_numbers(const NativeNumber& a, const NativeNumber& b) noexcept {
  if (a.is_int && b.is_int) return sign_of(a.integer, b.integer);
  if (a.is_int) return compare_int_real(a.integer, b.real);
  if (b.is_int) {
    int reversed = compare_int_real(b.integer, a.real);
    return reversed == 2 ? 2 : -reversed;
  }
  if (std::isnan(a.real) || std::isnan(b.real)) return 2;
  return sign_of(a.real, b.real);
}

bool bound_satisfied(ir::ConstraintKind kind, int sign) noexcept {
  if (sign == 2) return false;
  switch (kind) {
    case ir::ConstraintKind::Ge: return sign >= 0;
    case ir::ConstraintKind::Gt: return sign > 0;
    case ir::ConstraintKind::Le: return sign <= 0;
    case ir::ConstraintKind::Lt: return sign < 0;
    default: return false;
  }
}

}  // namespace tarnwick::check
