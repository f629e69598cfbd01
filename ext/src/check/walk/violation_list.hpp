// The violations of one explaining call. Each violation is recorded once,
// into the call's `ViolationStore`; the lists the walk keeps (the call's own,
// a union branch's, a set element's) name violations by their position in
// the store. So an explanation made once can be listed again where the same
// value meets the same node at the same position (the explanation memo,
// explanation_memo.hpp) without being made or copied again, and a list that
// names one violation twice is told by comparing positions.
//
// A list names at most 1,000 violations; past that it only counts them, so
// a value with millions of failures costs no more memory than one with a
// thousand, and the call reports the first 1,000 and how many more there
// were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "errors/violation.hpp"

namespace tarnwick::check {

inline constexpr size_t kMaxListedViolations = 1000;

class ViolationStore {
 public:
  uint32_t add(errors::Violation violation) {
    all_.push_back(std::move(violation));
    return uint32_t(all_.size() - 1);
  }
  const errors::Violation& at(uint32_t position) const noexcept { return all_[position]; }
  errors::Violation take(uint32_t position) noexcept { return std::move(all_[position]); }
  uint32_t size() const noexcept { return uint32_t(all_.size()); }
  // Drops every violation from `size` on.
  void truncate(uint32_t size) { all_.erase(all_.begin() + std::ptrdiff_t(size), all_.end()); }

 private:
  std::vector<errors::Violation> all_;
};

// How long a list was when it was marked.
struct RecordMark {
  size_t listed;
  size_t omitted;
};

struct ViolationList {
  std::vector<uint32_t> listed;  // positions in the store, in the order found
  size_t omitted = 0;            // violations found past the first 1,000

  bool full() const noexcept { return listed.size() >= kMaxListedViolations; }
  // Every violation found, listed or not.
  size_t recorded() const noexcept { return listed.size() + omitted; }
  bool empty() const noexcept { return recorded() == 0; }

  void add(uint32_t position) {
    if (full()) {
      ++omitted;
    } else {
      listed.push_back(position);
    }
  }
  // Appends another list's violations: listed while there is room, counted
  // after.
  void append(const ViolationList& other) {
    for (uint32_t position : other.listed) add(position);
    omitted += other.omitted;
  }

  RecordMark mark() const noexcept { return {listed.size(), omitted}; }
  void rewind(RecordMark mark) {
    listed.resize(mark.listed);
    omitted = mark.omitted;
  }
  // What was added since the mark.
  ViolationList since(RecordMark mark) const {
    ViolationList added;
    added.listed.assign(listed.begin() + std::ptrdiff_t(mark.listed), listed.end());
    added.omitted = omitted - mark.omitted;
    return added;
  }
};

}  // namespace tarnwick::check
