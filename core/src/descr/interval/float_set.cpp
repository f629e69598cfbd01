// Float sets: bounds from constants, normalisation, join, meet and
// complement, all in the bit-pattern order of doubles. The integral doubles
// up to 2**53 are kept apart as an IntSet, so "integral" is exact; the
// intervals then speak of the remaining doubles only, and their ends are
// moved onto such doubles when a set is normalised.
#include "descr/interval/float_set.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tarnwick::descr {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwo52 = 4503599627370496.0;
constexpr double kTwo53 = 9007199254740992.0;
constexpr Int128 kWholeLimit = Int128(1) << 53;

int64_t order_key(double d) {
  int64_t b = std::bit_cast<int64_t>(d);
  return b ^ static_cast<int64_t>(static_cast<uint64_t>(b >> 63) >> 1);
}

double folded(double d) { return d == 0.0 ? 0.0 : d; }

bool identical(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Modulus-1 sets align with each other without growing, so these never fail.
IntSet joined(const IntSet& a, const IntSet& b) { return *join(a, b); }
IntSet met(const IntSet& a, const IntSet& b) { return *meet(a, b); }

IntSet clipped(const IntSet& s) { return met(s, IntSet::range(-kWholeLimit, kWholeLimit)); }

// The integers in [lo, hi] (absent: unbounded) that `whole` may hold.
IntSet whole_range(std::optional<Int128> lo, std::optional<Int128> hi) {
  return IntSet::range(lo ? std::max(*lo, -kWholeLimit) : -kWholeLimit, hi ? std::min(*hi, kWholeLimit) : kWholeLimit);
}

// The least double >= v that `whole` does not hold (v not NaN). Past 2**52
// in magnitude every double is integral, so the next fractional one lies
// beyond the run of integral doubles.
double ceil_outside(double v) {
  if (!is_small_whole(v)) return v;
  if (v >= kTwo52) return std::nextafter(kTwo53, kInf);
  if (v < -kTwo52) return std::nextafter(-kTwo52, kInf);
  return std::nextafter(v, kInf);
}

double floor_outside(double v) { return -ceil_outside(-v); }

// The integers a double bound admits: ceil/floor of the bound, clamped first
// to a range where the conversion is exact and the clipped result the same.
IntSet whole_bound(BoundKind kind, double b) {
  b = std::clamp(b, -2 * kTwo53, 2 * kTwo53);
  switch (kind) {
    case BoundKind::Ge: return whole_range(Int128(std::ceil(b)), std::nullopt);
    case BoundKind::Gt: return whole_range(Int128(std::floor(b)) + 1, std::nullopt);
    case BoundKind::Le: return whole_range(std::nullopt, Int128(std::floor(b)));
    case BoundKind::Lt: return whole_range(std::nullopt, Int128(std::ceil(b)) - 1);
  }
  return IntSet::empty();
}

IntSet whole_bound(BoundKind kind, int64_t v) {
  switch (kind) {
    case BoundKind::Ge: return whole_range(Int128(v), std::nullopt);
    case BoundKind::Gt: return whole_range(Int128(v) + 1, std::nullopt);
    case BoundKind::Le: return whole_range(std::nullopt, Int128(v));
    case BoundKind::Lt: return whole_range(std::nullopt, Int128(v) - 1);
  }
  return IntSet::empty();
}

FloatInterval interval_of(BoundKind kind, double b) {
  switch (kind) {
    case BoundKind::Ge: return {b, kInf, true, true};
    case BoundKind::Gt: return {b, kInf, false, true};
    case BoundKind::Le: return {-kInf, b, true, true};
    case BoundKind::Lt: return {-kInf, b, true, false};
  }
  return {};
}

}  // namespace

int compare_doubles(double a, double b) {
  int64_t ka = order_key(a), kb = order_key(b);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

bool is_small_whole(double d) { return std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= kTwo53; }

bool FloatInterval::empty() const {
  int c = compare_doubles(lo, hi);
  return !(c < 0 || (c == 0 && lo_closed && hi_closed));
}

bool operator==(const FloatInterval& a, const FloatInterval& b) {
  return identical(a.lo, b.lo) && identical(a.hi, b.hi) && a.lo_closed == b.lo_closed &&
         a.hi_closed == b.hi_closed;
}

bool operator==(const FloatSet& a, const FloatSet& b) {
  return a.nan == b.nan && a.intervals == b.intervals && a.whole == b.whole;
}

const FloatSet& FloatSet::universe() {
  static const FloatSet everything = [] {
    FloatSet out{{FloatInterval{-kInf, kInf, true, true}}, IntSet::range(-kWholeLimit, kWholeLimit), true};
    out.normalise();
    return out;
  }();
  return everything;
}

FloatSet FloatSet::single(double f) {
  if (std::isnan(f)) return {};
  f = folded(f);
  if (is_small_whole(f)) return FloatSet{{}, IntSet::range(Int128(f), Int128(f)), false};
  return FloatSet{{FloatInterval{f, f, true, true}}, IntSet::empty(), false};
}

FloatSet FloatSet::integral() {
  const double most = std::numeric_limits<double>::max();
  FloatSet out{{FloatInterval{-most, -kTwo53, true, false}, FloatInterval{kTwo53, most, false, true}},
               IntSet::range(-kWholeLimit, kWholeLimit), false};
  out.normalise();
  return out;
}

FloatSet FloatSet::bound(BoundKind kind, double b) {
  if (std::isnan(b)) return {};
  b = folded(b);
  FloatSet out{{interval_of(kind, b)}, whole_bound(kind, b), false};
  out.normalise();
  return out;
}

FloatSet FloatSet::bound(BoundKind kind, int64_t v) {
  const double d = static_cast<double>(v);
  // d is within one ulp of v; compare exactly through long double-free means:
  // d converted back is exact unless |d| == 2**63, which no int64 equals.
  const bool fits = d < 9223372036854775808.0 && static_cast<int64_t>(d) == v;
  FloatInterval interval;
  if (fits) {
    interval = interval_of(kind, folded(d));
  } else {
    const bool d_above = d >= 9223372036854775808.0 || static_cast<int64_t>(d) > v;
    if (kind == BoundKind::Ge || kind == BoundKind::Gt)
      interval = {folded(d_above ? d : std::nextafter(d, kInf)), kInf, true, true};
    else
      interval = {-kInf, folded(d_above ? std::nextafter(d, -kInf) : d), true, true};
  }
  FloatSet out{{interval}, whole_bound(kind, v), false};
  out.normalise();
  return out;
}

bool FloatSet::contains(double d) const {
  if (std::isnan(d)) return nan;
  if (is_small_whole(d)) return whole.contains(Int128(d));
  for (const FloatInterval& i : intervals)
    if (compare_doubles(i.lo, d) <= 0 && compare_doubles(d, i.hi) <= 0) return true;
  return false;
}

void FloatSet::normalise() {
  std::vector<FloatInterval> closed;
  for (const FloatInterval& i : intervals) {
    if (i.empty() || (!i.lo_closed && i.lo == kInf) || (!i.hi_closed && i.hi == -kInf)) continue;
    const double lo = ceil_outside(i.lo_closed ? i.lo : std::nextafter(i.lo, kInf));
    const double hi = floor_outside(i.hi_closed ? i.hi : std::nextafter(i.hi, -kInf));
    if (compare_doubles(lo, hi) <= 0) closed.push_back({lo, hi, true, true});
  }
  std::stable_sort(closed.begin(), closed.end(), [](const FloatInterval& a, const FloatInterval& b) {
    return compare_doubles(a.lo, b.lo) < 0;
  });
  std::vector<FloatInterval> kept;
  for (const FloatInterval& next : closed) {
    if (!kept.empty()) {
      FloatInterval& last = kept.back();
      if (compare_doubles(next.lo, ceil_outside(std::nextafter(last.hi, kInf))) <= 0) {
        if (compare_doubles(next.hi, last.hi) > 0) last.hi = next.hi;
        continue;
      }
    }
    kept.push_back(next);
  }
  intervals = std::move(kept);
}

FloatSet join(const FloatSet& a, const FloatSet& b) {
  FloatSet out{a.intervals, joined(a.whole, b.whole), a.nan || b.nan};
  out.intervals.insert(out.intervals.end(), b.intervals.begin(), b.intervals.end());
  out.normalise();
  return out;
}

FloatSet meet(const FloatSet& a, const FloatSet& b) {
  FloatSet out{{}, met(a.whole, b.whole), a.nan && b.nan};
  for (const FloatInterval& x : a.intervals) {
    for (const FloatInterval& y : b.intervals) {
      FloatInterval both;
      int lo = compare_doubles(x.lo, y.lo);
      both.lo = lo >= 0 ? x.lo : y.lo;
      both.lo_closed = lo > 0 ? x.lo_closed : lo < 0 ? y.lo_closed : (x.lo_closed && y.lo_closed);
      int hi = compare_doubles(x.hi, y.hi);
      both.hi = hi <= 0 ? x.hi : y.hi;
      both.hi_closed = hi < 0 ? x.hi_closed : hi > 0 ? y.hi_closed : (x.hi_closed && y.hi_closed);
      if (!both.empty()) out.intervals.push_back(both);
    }
  }
  out.normalise();
  return out;
}

FloatSet FloatSet::complement() const {
  FloatSet out{{}, clipped(whole.complement()), !nan};
  double from = -kInf;
  bool from_closed = true;
  for (const FloatInterval& interval : intervals) {
    FloatInterval gap{from, interval.lo, from_closed, !interval.lo_closed};
    if (!gap.empty()) out.intervals.push_back(gap);
    from = interval.hi;
    from_closed = !interval.hi_closed;
  }
  FloatInterval last{from, kInf, from_closed, true};
  if (!last.empty()) out.intervals.push_back(last);
  out.normalise();
  return out;
}

}  // namespace tarnwick::descr
