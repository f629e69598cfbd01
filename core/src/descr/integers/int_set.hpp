// `IntSet`: an exact periodic set of integers. A set of modulus m keeps, for
// every residue r in [0, m), a list of inclusive intervals over the quotient
// q, and x belongs iff x = q*m + r with q inside one interval of residue r.
// Bounds are signed 128-bit and may be absent (unbounded). This represents
// every combination of integer bounds and divisibility exactly: `Ge(0)` and
// `MultipleOf(6)` meet into modulus 6 with residue 0 holding [0, +inf).
//
// Normal form (what makes emptiness and equality syntactic): no empty
// interval, sorted by lower bound (absent first), no two intervals that
// overlap or touch. The modulus never exceeds 4096; an operation that would
// need more fails (std::nullopt) instead of approximating.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnwick::descr {

using Int128 = __int128;
inline constexpr int64_t kModulusCap = 4096;
inline constexpr Int128 kInt128Max = static_cast<Int128>((~static_cast<unsigned __int128>(0)) >> 1);
inline constexpr Int128 kInt128Min = -kInt128Max - 1;

struct IntInterval {
  std::optional<Int128> lo;  // absent: unbounded below
  std::optional<Int128> hi;  // absent: unbounded above
  bool empty() const { return lo && hi && *hi < *lo; }
  bool contains(Int128 q) const { return (!lo || *lo <= q) && (!hi || q <= *hi); }
  friend bool operator==(const IntInterval&, const IntInterval&) = default;
};

using IntervalList = std::vector<IntInterval>;

// Puts a list in normal form: drops empty intervals, sorts, merges what
// overlaps or touches.
void normalise(IntervalList& list);

class IntSet {
 public:
  static IntSet universe();
  static IntSet empty();
  // The quotient interval [lo, hi] in modulus 1 (absent bounds unbounded).
  static IntSet range(std::optional<Int128> lo, std::optional<Int128> hi);
  // The multiples of |divisor|; {0} for 0; fails past the modulus cap.
  static std::optional<IntSet> multiples_of(int64_t divisor);

  int64_t modulus() const { return modulus_; }
  // The list of residue r (empty when r has none).
  const IntervalList& residue(int64_t r) const;
  bool contains(Int128 x) const;
  bool inhabited() const;

  // The same set expressed in modulus n, a multiple of the current one.
  std::optional<IntSet> aligned(int64_t n) const;
  IntSet complement() const;

  friend std::optional<IntSet> join(const IntSet& a, const IntSet& b);
  friend std::optional<IntSet> meet(const IntSet& a, const IntSet& b);
  // Same set, after aligning to the common modulus (different when that fails).
  friend bool equal(const IntSet& a, const IntSet& b);
  // Identical representation (same modulus and lists).
  friend bool operator==(const IntSet&, const IntSet&) = default;

 private:
  IntSet(int64_t modulus, std::vector<IntervalList> residues)
      : modulus_(modulus), residues_(std::move(residues)) {}
  template <typename Combine>
  static std::optional<IntSet> combine(const IntSet& a, const IntSet& b, Combine&& per_residue);

  int64_t modulus_ = 1;
  std::vector<IntervalList> residues_;  // one list per residue
};

bool equal(const IntSet& a, const IntSet& b);

}  // namespace tarnwick::descr
