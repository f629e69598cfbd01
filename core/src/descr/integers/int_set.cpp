// Periodic integer sets: normalisation, modulus alignment, join, meet,
// complement. Arithmetic on bounds is 128-bit and saturating, so bounds made
// from 64-bit constants never overflow however they are shifted.
#include "descr/integers/int_set.hpp"

#include <algorithm>
#include <numeric>

namespace tarnwick::descr {
namespace {

Int128 saturating_add(Int128 a, Int128 b) {
  Int128 out;
  // Overflow clamps toward the sign of `b`: the maximum plus 1 stays the maximum.
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? kInt128Max : kInt128Min;
  return out;
}

Int128 floor_div(Int128 a, Int128 b) {  // b > 0
  Int128 q = a / b;
  // Division truncates toward zero, so a negative inexact quotient is lowered: -7 / 2 gives -3,
  // then -4.
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

Int128 ceil_div(Int128 a, Int128 b) {  // b > 0
  Int128 q = a / b;
  // A positive inexact quotient is raised: 7 / 2 gives 3, then 4; -7 / 2 stays -3.
  if ((a % b) != 0 && a > 0) ++q;
  return q;
}

bool lower_less(const IntInterval& a, const IntInterval& b) {
  // A missing lower bound is minus infinity and sorts first; two missing bounds are not less.
  if (!a.lo) return b.lo.has_value();
  return b.lo && *a.lo < *b.lo;
}

const IntervalList kNoIntervals;

}  // namespace

void normalise(IntervalList& list) {
  std::erase_if(list, [](const IntInterval& i) { return i.empty(); });
  std::stable_sort(list.begin(), list.end(), lower_less);
  IntervalList kept;
  for (const IntInterval& next : list) {
    if (!kept.empty()) {
      IntInterval& last = kept.back();
      // Intervals merge when they overlap or touch: [1,3] and [4,6] become [1,6], while [1,3] and
      // [5,6] stay apart. Saturation keeps the +1 from overflowing.
      bool separate = last.hi && next.lo && *next.lo > saturating_add(*last.hi, 1);
      if (!separate) {
        // A missing upper bound is plus infinity and absorbs every later interval.
        if (!last.hi || !next.hi) last.hi.reset();
        else last.hi = std::max(*last.hi, *next.hi);
        continue;
      }
    }
    kept.push_back(next);
  }
  list = std::move(kept);
}

IntSet IntSet::universe() { return IntSet(1, {IntervalList{IntInterval{}}}); }
IntSet IntSet::empty() { return IntSet(1, {IntervalList{}}); }

IntSet IntSet::range(std::optional<Int128> lo, std::optional<Int128> hi) {
  IntervalList list{IntInterval{lo, hi}};
  normalise(list);
  // Modulus 1 with one residue means the interval bounds are the values themselves.
  return IntSet(1, {std::move(list)});
}

std::optional<IntSet> IntSet::multiples_of(int64_t divisor) {
  // Only 0 is a multiple of 0.
  if (divisor == 0) return range(0, 0);
  if (divisor < -kModulusCap || divisor > kModulusCap) return std::nullopt;
  // The sign does not matter: -3 and 3 both give modulus 3 with residue 0 full and residues 1 and
  // 2 empty.
  int64_t m = divisor < 0 ? -divisor : divisor;
  std::vector<IntervalList> residues(static_cast<size_t>(m));
  residues[0].push_back(IntInterval{});
  return IntSet(m, std::move(residues));
}

const IntervalList& IntSet::residue(int64_t r) const {
  return r >= 0 && static_cast<size_t>(r) < residues_.size() ? residues_[static_cast<size_t>(r)]
                                                              : kNoIntervals;
}

bool IntSet::contains(Int128 x) const {
  Int128 r = x % modulus_;
  // `%` keeps the dividend's sign, so negative residues are lifted: x = -7, m = 3 gives r = 2 and
  // q = -3.
  if (r < 0) r += modulus_;
  Int128 q = (x - r) / modulus_;
  for (const IntInterval& interval : residue(static_cast<int64_t>(r)))
    if (interval.contains(q)) return true;
  return false;
}

bool IntSet::inhabited() const {
  // Relies on normalised lists, where no empty interval remains.
  return std::any_of(residues_.begin(), residues_.end(), [](const IntervalList& l) { return !l.empty(); });
}

std::optional<IntSet> IntSet::aligned(int64_t n) const {
  if (n > kModulusCap || n <= 0 || n % modulus_ != 0) return std::nullopt;
  if (n == modulus_) return *this;
  // New residue j covers x = q'·n + j, which is old residue j mod m with old q = q'·h + k, so q' =
  // (q - k) / h, rounded inward.
  const Int128 h = n / modulus_;
  std::vector<IntervalList> out(static_cast<size_t>(n));
  for (int64_t j = 0; j < n; ++j) {
    const Int128 k = j / modulus_;
    IntervalList& list = out[static_cast<size_t>(j)];
    for (const IntInterval& old : residue(j % modulus_)) {
      IntInterval moved;
      // Example m = 2, n = 4: j = 3 has k = 1; old q in [0,5] (x = 1..11 odd) becomes q' in [0,2],
      // that is x = 3, 7, 11.
      if (old.lo) moved.lo = ceil_div(saturating_add(*old.lo, -k), h);
      if (old.hi) moved.hi = floor_div(saturating_add(*old.hi, -k), h);
      list.push_back(moved);
    }
    normalise(list);
  }
  return IntSet(n, std::move(out));
}

template <typename Combine>
std::optional<IntSet> IntSet::combine(const IntSet& a, const IntSet& b, Combine&& per_residue) {
  // The lcm is formed as a / gcd * b, which keeps the intermediate small; an lcm above the cap
  // makes `aligned` fail.
  const int64_t common = a.modulus_ / std::gcd(a.modulus_, b.modulus_) * b.modulus_;
  std::optional<IntSet> left = a.aligned(common);
  std::optional<IntSet> right = b.aligned(common);
  if (!left || !right) return std::nullopt;
  for (size_t r = 0; r < left->residues_.size(); ++r) {
    per_residue(left->residues_[r], right->residues_[r]);
    normalise(left->residues_[r]);
  }
  return left;
}

std::optional<IntSet> join(const IntSet& a, const IntSet& b) {
  return IntSet::combine(a, b, [](IntervalList& into, const IntervalList& other) {
    // Concatenation suffices; the normalise in `combine` merges overlaps.
    into.insert(into.end(), other.begin(), other.end());
  });
}

std::optional<IntSet> meet(const IntSet& a, const IntSet& b) {
  return IntSet::combine(a, b, [](IntervalList& into, const IntervalList& other) {
    IntervalList product;
    for (const IntInterval& x : into) {
      for (const IntInterval& y : other) {
        IntInterval both;
        // An absent bound is unbounded, so the other side's bound decides; empty intersections are
        // erased by the following normalise.
        if (x.lo || y.lo) both.lo = !x.lo ? *y.lo : !y.lo ? *x.lo : std::max(*x.lo, *y.lo);
        if (x.hi || y.hi) both.hi = !x.hi ? *y.hi : !y.hi ? *x.hi : std::min(*x.hi, *y.hi);
        product.push_back(both);
      }
    }
    into = std::move(product);
  });
}

IntSet IntSet::complement() const {
  std::vector<IntervalList> out(residues_.size());
  for (size_t r = 0; r < residues_.size(); ++r) {
    IntervalList& gaps = out[r];
    // Assumes the normalised order (sorted, disjoint, not touching); [2,4],[8,9] gives
    // (-inf,1],[5,7],[10,+inf).
    std::optional<Int128> cursor;  // absent: unbounded below
    bool ended = false;
    for (const IntInterval& interval : residues_[r]) {
      // No gap before an interval starting at the minimum or unbounded below, which also avoids
      // the -1 overflowing.
      if (interval.lo && *interval.lo != kInt128Min) gaps.push_back(IntInterval{cursor, *interval.lo - 1});
      // An interval reaching plus infinity leaves nothing after it, so no trailing gap is added.
      if (!interval.hi || *interval.hi == kInt128Max) {
        ended = true;
        break;
      }
      cursor = *interval.hi + 1;
    }
    if (!ended) gaps.push_back(IntInterval{cursor, std::nullopt});
    normalise(gaps);
  }
  return IntSet(modulus_, std::move(out));
}

bool equal(const IntSet& a, const IntSet& b) {
  // With equal moduli the normalised lists are compared directly.
  if (a.modulus_ == b.modulus_) return a.residues_ == b.residues_;
  const int64_t common = a.modulus_ / std::gcd(a.modulus_, b.modulus_) * b.modulus_;
  std::optional<IntSet> left = a.aligned(common);
  std::optional<IntSet> right = b.aligned(common);
  // Otherwise both are aligned to the lcm; if it exceeds the cap the sets count as unequal.
  return left && right && left->residues_ == right->residues_;
}

}  // namespace tarnwick::descr
