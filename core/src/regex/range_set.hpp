// A set of code points or bytes as sorted, disjoint, non-adjacent inclusive
// ranges: the form every character class takes after parsing. The set
// operations of bracketed classes (union, intersection, difference, symmetric
// difference, negation) work on this form directly.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick::regex {

struct ClassRange {
  std::uint32_t lo;
  std::uint32_t hi;
};

class RangeSet {
 public:
  RangeSet() = default;
  RangeSet(std::uint32_t lo, std::uint32_t hi) { ranges_.push_back({lo, hi}); }

  // Appends a range without restoring the canonical form; call canonicalize()
  // after a batch of pushes.
  void push(std::uint32_t lo, std::uint32_t hi) { ranges_.push_back({lo, hi}); }
  void reserve(std::size_t ranges) { ranges_.reserve(ranges); }
  void canonicalize();

  void union_with(const RangeSet& other);
  void intersect_with(const RangeSet& other);
  void subtract(const RangeSet& other);
  void symmetric_difference_with(const RangeSet& other);
  // Complement within [0, max].
  void negate(std::uint32_t max);

  bool empty() const { return ranges_.empty(); }
  bool contains(std::uint32_t value) const;
  const std::vector<ClassRange>& ranges() const { return ranges_; }

 private:
  std::vector<ClassRange> ranges_;
};

}  // namespace tarnwick::regex
