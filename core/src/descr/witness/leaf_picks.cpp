// Readable members of the leaf domains.
#include "descr/witness/leaf_picks.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick::descr {
namespace {

Int128 magnitude(Int128 x) { return x < 0 ? -x : x; }

// Floor division that rounds toward negative infinity.
Int128 floor_div(Int128 a, Int128 b) {
  Int128 q = a / b;
  // C++ division truncates toward zero, so a nonzero remainder with operands of opposite signs
  // needs one step down: -7 / 2 truncates to -3 with remainder -1, and this gives -4.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The quotient inside `interval` whose q*m + r lies nearest to zero.
Int128 nearest_quotient(const IntInterval& interval, Int128 m, Int128 r) {
  // With m = 3 and r = 1, floor_div(-1, 3) is -1, so q*m + r is -2 and (q+1)*m + r is 1; the two
  // candidates bracket zero.
  Int128 q = floor_div(-r, m);  // q*m + r <= 0 < (q+1)*m + r
  // Only the closer of the two bracketing quotients is kept; when both lie equally far from zero,
  // the lower q stays.
  if (magnitude(q * m + r) > magnitude((q + 1) * m + r)) ++q;
  // The interval bounds quotients, not values. The distance to zero only grows moving away from q,
  // so clamping to the nearer bound gives the closest quotient inside the interval.
  if (interval.lo && q < *interval.lo) q = *interval.lo;
  if (interval.hi && q > *interval.hi) q = *interval.hi;
  return q;
}

// Whether `candidate` reads better than `best`: nearer zero, positive on a tie.
bool nearer_zero(Int128 candidate, Int128 best) {
  if (magnitude(candidate) != magnitude(best)) return magnitude(candidate) < magnitude(best);
  // On equal magnitudes the larger value wins: between -3 and 3, the pick is 3.
  return candidate > best;
}

bool contains(const FloatInterval& i, double x) {
  // compare_doubles yields a sign. A value equal to a bound counts as inside only when that side
  // is closed.
  int lo = compare_doubles(i.lo, x), hi = compare_doubles(x, i.hi);
  return (lo < 0 || (lo == 0 && i.lo_closed)) && (hi < 0 || (hi == 0 && i.hi_closed));
}

// Candidates in order of readability; the first inside the interval that is
// of the interval's kind (not a small integral double) wins.
double readable_in(const FloatInterval& i) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> tries{0.0, 0.5, -0.5};
  if (std::isfinite(i.lo))
    tries.insert(tries.end(), {std::floor(i.lo) + 1.0, std::floor(i.lo), std::floor(i.lo) + 0.5, std::floor(i.lo) + 1.5, i.lo});
  if (std::isfinite(i.hi))
    tries.insert(tries.end(), {std::ceil(i.hi) - 1.0, std::ceil(i.hi), std::ceil(i.hi) - 0.5, std::ceil(i.hi) - 1.5, i.hi});
  // Halving each bound before adding keeps the midpoint finite when both bounds are near the
  // largest double.
  if (std::isfinite(i.lo) && std::isfinite(i.hi)) tries.push_back(i.lo / 2 + i.hi / 2);
  // nextafter gives the first double just inside an open bound; the bare bounds come last for
  // closed intervals that nothing earlier hit.
  tries.insert(tries.end(), {std::nextafter(i.lo, inf), std::nextafter(i.hi, -inf), i.lo, i.hi});
  for (double x : tries)
    if (!std::isnan(x) && !is_small_whole(x) && contains(i, x)) return x + 0.0;  // folds -0.0
  // Reached only when no candidate qualifies.
  return i.lo;
}

// Bytes in the order a word prefers them.
std::array<uint8_t, 256> preferred_bytes() {
  std::array<uint8_t, 256> order{};
  std::array<bool, 256> placed{};
  size_t n = 0;
  // Skipping placed bytes lets ranges overlap (' '..'~' already holds letters and digits) while
  // each byte is placed once; the final 0..255 pass fills the rest, so `order` holds all 256
  // bytes.
  auto put = [&](int from, int to) {
    for (int b = from; b <= to; ++b)
      if (!placed[b]) {
        placed[b] = true;
        order[n++] = static_cast<uint8_t>(b);
      }
  };
  put('a', 'z');
  put('A', 'Z');
  put('0', '9');
  put(' ', '~');
  put(0, 255);
  return order;
}

}  // namespace

std::optional<Int128> pick_int(const IntSet& set) {
  std::optional<Int128> best;
  const Int128 m = set.modulus();
  // Each residue r keeps its own intervals of quotients, and a member is q*m + r. Every nonempty
  // interval offers its nearest value, and nearer_zero picks the best across them.
  for (int64_t r = 0; r < set.modulus(); ++r)
    for (const IntInterval& interval : set.residue(r)) {
      if (interval.empty()) continue;
      Int128 x = nearest_quotient(interval, m, r) * m + r;
      if (!best || nearer_zero(x, *best)) best = x;
    }
  return best;
}

std::optional<double> pick_float(const FloatSet& set) {
  std::optional<double> best;
  // An integral member of the set is returned at once; the intervals are only consulted when
  // `whole` is empty.
  if (std::optional<Int128> whole = pick_int(set.whole)) return static_cast<double>(*whole);  // integral reads best
  for (const FloatInterval& interval : set.intervals) {
    if (interval.empty()) continue;
    double x = readable_in(interval);
    // The smaller absolute value wins; on a tie the earlier interval's pick is kept.
    if (!best || std::fabs(x) < std::fabs(*best)) best = x;
  }
  // NaN is offered only when no interval gives a finite or infinite member.
  if (!best && set.nan) best = std::numeric_limits<double>::quiet_NaN();
  return best;
}

std::optional<std::string> pick_word(const TextAutomaton& a) {
  // The byte order is built once, on the first call.
  static const std::array<uint8_t, 256> order = preferred_bytes();
  const uint32_t n = a.state_count();
  if (n == 0) return std::nullopt;
  struct Step {
    uint32_t from;
    uint8_t byte;
  };
  // -1 marks a state not yet reached.
  std::vector<int64_t> reached(n, -1);  // index into `steps`, or -2 for the start
  std::vector<Step> steps;
  // A breadth-first search from state 0. The queue is read by index and never shrinks, so `steps`
  // stays valid for rebuilding paths.
  std::vector<uint32_t> queue{0};
  reached[0] = -2;
  std::vector<uint8_t> class_seen(a.class_count);
  for (size_t i = 0; i < queue.size(); ++i) {
    const uint32_t s = queue[i];
    // Breadth-first order means the first accepting state taken from the queue has a shortest
    // word; among words of that length, the preferred bytes were tried first.
    if (a.accepting[s]) {
      std::string word;
      // Following each step back to its `from` state until the start (-2) rebuilds the word,
      // prepending one byte per step.
      for (int64_t at = reached[s]; at >= 0; at = reached[steps[size_t(at)].from])
        word.insert(word.begin(), static_cast<char>(steps[size_t(at)].byte));
      return word;
    }
    // All bytes of one class lead to the same state, so only the first, most preferred byte of
    // each class is tried from `s`.
    std::fill(class_seen.begin(), class_seen.end(), 0);
    for (uint8_t byte : order) {
      const uint16_t cls = a.byte_class[byte];
      if (class_seen[cls]) continue;
      class_seen[cls] = 1;
      const uint32_t t = a.next(s, cls);
      // A state already reached keeps its first path, which is no longer than any later one.
      if (reached[t] != -1) continue;
      reached[t] = static_cast<int64_t>(steps.size());
      steps.push_back({s, byte});
      queue.push_back(t);
    }
  }
  return std::nullopt;
}

}  // namespace tarnwick::descr
