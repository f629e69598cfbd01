// Set operations over sorted disjoint ranges.
#include "regex/range_set.hpp"

#include <algorithm>
#include <functional>

namespace tarnwick::regex {

// Skips all work when every neighbouring pair is already apart, which also proves the order is
// sorted. {1,3},{5,7} stays as it is, but {1,3},{4,7} touch and merge below into {1,7}. The
// uint64_t sums keep hi + 1 from wrapping at the top value.
void RangeSet::canonicalize() {
  // Classes from the Unicode tables arrive canonical; sorting or even
  // copying them again costs more than the rest of compiling \w.
  auto apart = [](const ClassRange& a, const ClassRange& b) { return b.lo > std::uint64_t{a.hi} + 1; };
  if (std::adjacent_find(ranges_.begin(), ranges_.end(), std::not_fn(apart)) == ranges_.end()) return;
  auto before = [](const ClassRange& a, const ClassRange& b) { return a.lo < b.lo || (a.lo == b.lo && a.hi < b.hi); };
  // Sorts only when needed; the merge needs each range to start no earlier than the one before it.
  if (!std::is_sorted(ranges_.begin(), ranges_.end(), before)) std::sort(ranges_.begin(), ranges_.end(), before);
  std::vector<ClassRange> merged;
  merged.reserve(ranges_.size());
  for (const ClassRange& r : ranges_) {
    if (!merged.empty() && r.lo <= std::uint64_t{merged.back().hi} + 1) {
      merged.back().hi = std::max(merged.back().hi, r.hi);
    } else {
      merged.push_back(r);
    }
  }
  ranges_ = std::move(merged);
}

void RangeSet::union_with(const RangeSet& other) {
  ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
  canonicalize();
}

// Two-pointer walk. The range that ends first can overlap nothing further in the other set, so it
// advances. {1,5} and {3,8} give {3,5}, then {1,5} is stepped past.
void RangeSet::intersect_with(const RangeSet& other) {
  std::vector<ClassRange> out;
  std::size_t i = 0, j = 0;
  while (i < ranges_.size() && j < other.ranges_.size()) {
    const ClassRange& a = ranges_[i];
    const ClassRange& b = other.ranges_[j];
    std::uint32_t lo = std::max(a.lo, b.lo);
    std::uint32_t hi = std::min(a.hi, b.hi);
    if (lo <= hi) out.push_back({lo, hi});
    if (a.hi < b.hi) {
      ++i;
    } else {
      ++j;
    }
  }
  ranges_ = std::move(out);
}

// For each own range, j skips other ranges ending before it and k walks those overlapping it,
// cutting off the part to the left of each. {1,10} minus {3,4},{8,12} gives {1,2} and {5,7}. j
// stays behind k because the next own range may overlap the same other range.
void RangeSet::subtract(const RangeSet& other) {
  std::vector<ClassRange> out;
  std::size_t j = 0;
  for (ClassRange a : ranges_) {
    while (j < other.ranges_.size() && other.ranges_[j].hi < a.lo) ++j;
    std::size_t k = j;
    bool alive = true;
    while (k < other.ranges_.size() && other.ranges_[k].lo <= a.hi) {
      const ClassRange& b = other.ranges_[k];
      if (b.lo > a.lo) out.push_back({a.lo, b.lo - 1});
      if (b.hi >= a.hi) {
        alive = false;
        break;
      }
      a.lo = b.hi + 1;
      ++k;
    }
    if (alive) out.push_back(a);
  }
  ranges_ = std::move(out);
}

// (A ∪ B) minus (A ∩ B). The intersection comes from a copy made before the union changes this
// set.
void RangeSet::symmetric_difference_with(const RangeSet& other) {
  RangeSet both = *this;
  both.intersect_with(other);
  union_with(other);
  subtract(both);
}

// Emits the gaps before, between and after the ranges: {0x41,0x5A} with max 0x7F gives {0,0x40}
// and {0x5B,0x7F}. next is 64-bit so a range ending at the largest 32-bit value does not wrap to
// 0.
void RangeSet::negate(std::uint32_t max) {
  std::vector<ClassRange> out;
  std::uint64_t next = 0;
  for (const ClassRange& r : ranges_) {
    if (r.lo > next) out.push_back({static_cast<std::uint32_t>(next), r.lo - 1});
    next = std::uint64_t{r.hi} + 1;
  }
  if (next <= max) out.push_back({static_cast<std::uint32_t>(next), max});
  ranges_ = std::move(out);
}

// upper_bound finds the first range starting after value, so only the range before it can hold
// value.
bool RangeSet::contains(std::uint32_t value) const {
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), value,
                             [](std::uint32_t v, const ClassRange& r) { return v < r.lo; });
  return it != ranges_.begin() && std::prev(it)->hi >= value;
}

}  // namespace tarnwick::regex
