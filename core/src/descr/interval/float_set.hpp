// `FloatSet`: an exact set of doubles, in three disjoint parts:
//   - `whole`: the integral doubles of magnitude at most 2**53, by value, as
//     an IntSet of modulus 1 (every integer there is a double, so the IntSet
//     is exact, and "the integral floats" is a set like any other);
//   - `intervals`: the other doubles — fractional ones, integral ones past
//     2**53 and the infinities — as intervals over the extended reals, each
//     standing for the doubles of that kind it holds;
//   - `nan`: whether NaN is a member.
// Doubles are ordered by their bit patterns read as signed integers, which is
// the numeric order for every non-NaN value; -0.0 and +0.0 are one value.
//
// Normal form: `whole` lies inside [-2**53, 2**53]; every interval is closed
// with both ends outside `whole`'s range of values (so an interval holding
// none of its kind of double is gone); intervals are sorted and no other
// double of their kind lies between two neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include "descr/integers/int_set.hpp"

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

// Whether `d` is integral with magnitude at most 2**53: a value `whole` holds.
bool is_small_whole(double d);

enum class BoundKind : uint8_t { Ge, Gt, Le, Lt };

struct FloatSet {
  std::vector<FloatInterval> intervals;
  IntSet whole = IntSet::empty();
  bool nan = false;

  static const FloatSet& universe();  // built once: it is compared against often
  static FloatSet empty() { return {}; }
  // The literal f: [f, f], or empty for NaN.
  static FloatSet single(double f);
  // The values satisfying `kind` against a float bound, or against an
  // integer bound read exactly (rounded outward to the next double).
  static FloatSet bound(BoundKind kind, double value);
  static FloatSet bound(BoundKind kind, int64_t value);
  // The finite integral doubles: those `x % 1 == 0` holds for.
  static FloatSet integral();

  bool inhabited() const { return nan || !intervals.empty() || whole.inhabited(); }
  bool contains(double d) const;
  FloatSet complement() const;
  void normalise();

  friend FloatSet join(const FloatSet& a, const FloatSet& b);
  friend FloatSet meet(const FloatSet& a, const FloatSet& b);
  friend bool operator==(const FloatSet& a, const FloatSet& b);
};

}  // namespace tarnwick::descr
