// Float interval sets: bounds from constants, normalisation, join, meet and
// complement, all in the bit-pattern order of doubles.
#include "descr/interval/float_set.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tarnwick::descr {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

int64_t order_key(double d) {
  int64_t b = std::bit_cast<int64_t>(d);
  return b ^ static_cast<int64_t>(static_cast<uint64_t>(b >> 63) >> 1);
}

double folded(double d) { return d == 0.0 ? 0.0 : d; }

bool identical(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

int compare_doubles(double a, double b) {
  int64_t ka = order_key(a), kb = order_key(b);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

bool FloatInterval::empty() const {
  int c = compare_doubles(lo, hi);
  return !(c < 0 || (c == 0 && lo_closed && hi_closed));
}

bool operator==(const FloatInterval& a, const FloatInterval& b) {
  return identical(a.lo, b.lo) && identical(a.hi, b.hi) && a.lo_closed == b.lo_closed &&
         a.hi_closed == b.hi_closed;
}

bool operator==(const FloatSet& a, const FloatSet& b) {
  return a.nan == b.nan && a.intervals == b.intervals;
}

FloatSet FloatSet::universe() { return FloatSet{{FloatInterval{-kInf, kInf, true, true}}, true}; }

FloatSet FloatSet::single(double f) {
  if (std::isnan(f)) return {};
  f = folded(f);
  return FloatSet{{FloatInterval{f, f, true, true}}, false};
}

FloatSet FloatSet::bound(BoundKind kind, double b) {
  if (std::isnan(b)) return {};
  b = folded(b);
  FloatInterval interval;
  switch (kind) {
    case BoundKind::Ge: interval = {b, kInf, true, true}; break;
    case BoundKind::Gt: interval = {b, kInf, false, true}; break;
    case BoundKind::Le: interval = {-kInf, b, true, true}; break;
    case BoundKind::Lt: interval = {-kInf, b, true, false}; break;
  }
  FloatSet out{{interval}, false};
  out.normalise();
  return out;
}

FloatSet FloatSet::bound(BoundKind kind, int64_t v) {
  const double d = static_cast<double>(v);
  // d is within one ulp of v; compare exactly through long double-free means:
  // d converted back is exact unless |d| == 2**63, which no int64 equals.
  const bool fits = d < 9223372036854775808.0 && static_cast<int64_t>(d) == v;
  if (fits) return bound(kind, d);
  const bool d_above = d >= 9223372036854775808.0 || static_cast<int64_t>(d) > v;
  double b;
  if (kind == BoundKind::Ge || kind == BoundKind::Gt) {
    b = d_above ? d : std::nextafter(d, kInf);
    return FloatSet{{FloatInterval{folded(b), kInf, true, true}}, false};
  }
  b = d_above ? std::nextafter(d, -kInf) : d;
  return FloatSet{{FloatInterval{-kInf, folded(b), true, true}}, false};
}

void FloatSet::normalise() {
  std::erase_if(intervals, [](const FloatInterval& i) { return i.empty(); });
  std::stable_sort(intervals.begin(), intervals.end(), [](const FloatInterval& a, const FloatInterval& b) {
    return compare_doubles(a.lo, b.lo) < 0;
  });
  std::vector<FloatInterval> kept;
  for (const FloatInterval& next : intervals) {
    if (!kept.empty()) {
      FloatInterval& last = kept.back();
      int c = compare_doubles(next.lo, last.hi);
      if (c < 0 || (c == 0 && (next.lo_closed || last.hi_closed))) {
        int u = compare_doubles(next.hi, last.hi);
        if (u > 0) {
          last.hi = next.hi;
          last.hi_closed = next.hi_closed;
        } else if (u == 0) {
          last.hi_closed = last.hi_closed || next.hi_closed;
        }
        continue;
      }
    }
    kept.push_back(next);
  }
  intervals = std::move(kept);
}

FloatSet join(const FloatSet& a, const FloatSet& b) {
  FloatSet out{a.intervals, a.nan || b.nan};
  out.intervals.insert(out.intervals.end(), b.intervals.begin(), b.intervals.end());
  out.normalise();
  return out;
}

FloatSet meet(const FloatSet& a, const FloatSet& b) {
  FloatSet out{{}, a.nan && b.nan};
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
  FloatSet out{{}, !nan};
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
