// `FloatSet`: an exact set of doubles — a list of intervals over the extended
// reals (the infinities are ordinary members; -0.0 and +0.0 are one value)
// plus a flag for NaN. Doubles are ordered by their bit patterns read as
// signed integers, which is the numeric order for every non-NaN bound; bounds
// are never -0.0 (it is folded into +0.0 wherever a bound is made).
//
// Normal form: no empty interval, sorted by lower end, no two intervals that
// overlap or touch (touching: equal ends with at least one of them closed).
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace tarnwick::descr {

struct FloatInterval {
  double lo = 0.0;
  double hi = 0.0;
  bool lo_closed = true;
  bool hi_closed = true;
  bool empty() const;
  friend bool operator==(const FloatInterval& a, const FloatInterval& b);
};

// The total order of bit patterns: negative when a < b, 0 when identical.
int compare_doubles(double a, double b);

enum class BoundKind : uint8_t { Ge, Gt, Le, Lt };

struct FloatSet {
  std::vector<FloatInterval> intervals;
  bool nan = false;

  static FloatSet universe();
  static FloatSet empty() { return {}; }
  // The literal f: [f, f], or empty for NaN.
  static FloatSet single(double f);
  // The values satisfying `kind` against a float bound, or against an
  // integer bound read exactly (rounded outward to the next double).
  static FloatSet bound(BoundKind kind, double value);
  static FloatSet bound(BoundKind kind, int64_t value);

  bool inhabited() const { return nan || !intervals.empty(); }
  FloatSet complement() const;
  void normalise();

  friend FloatSet join(const FloatSet& a, const FloatSet& b);
  friend FloatSet meet(const FloatSet& a, const FloatSet& b);
  friend bool operator==(const FloatSet& a, const FloatSet& b);
};

}  // namespace tarnwick::descr
