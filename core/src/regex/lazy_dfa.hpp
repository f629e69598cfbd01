// The lazy DFA: the subset construction of the eager DFA, done one transition
// at a time while texts are matched, and kept for the next text. Building a
// pattern then costs only its NFA; the states a text needs are determinised
// when that text first needs them, and after a few texts matching runs at DFA
// speed on states that are already there.
//
// Sharing. One LazyDfa serves every thread that matches with its pattern. A
// state is a row of atomic slots, one per input column, each holding the
// address of the successor's row or a special value (unknown, match, dead).
// Rows are never moved or freed while the LazyDfa lives, and a row is fully
// written before its address is published with a release store, so readers
// follow transitions with plain acquire loads and no lock. Only filling an
// unknown slot takes the mutex, which guards the construction state (the map
// from NFA-state sets to rows, the closure scratch).
//
// Unicode word boundaries. A state remembers whether the code point before its
// position is a word character; a transition is chosen by the byte and by two
// facts the matching loop computes from the text: whether the code point that
// starts at the byte is a word character, and whether the code point that
// ends with it is one. So \b and \B run on the DFA for every text.
//
// Pairs. For patterns with few byte classes a row also has a column per pair
// of classes, and the loop steps over two bytes at once: the loads from one
// state to the next form a chain that bounds the loop's speed, and pairs halve
// its length. A pair's successor is made from the two single steps.
//
// Bounds. The cache holds at most `cache_limit` bytes of rows and keys. When a
// text needs a state that no longer fits, or memory runs out, matching says
// so and the caller runs the NFA simulation instead, which needs no cache.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "regex/nfa.hpp"

namespace tarnwick::regex {

class LazyDfa {
 public:
  // `nfa` must outlive the LazyDfa. `anchored`: search from the anchored start
  // only. Throws std::bad_alloc when even the start state cannot be made.
  LazyDfa(const Nfa& nfa, bool anchored, std::size_t cache_limit);
  ~LazyDfa();
  LazyDfa(const LazyDfa&) = delete;
  LazyDfa& operator=(const LazyDfa&) = delete;

  // Whether the NFA matches somewhere in `text` (from the start, when
  // anchored), or nothing when the answer needs a state the cache cannot take.
  std::optional<bool> matches(std::string_view text) const noexcept;

  // Whether a state was refused for lack of room; texts that need only the
  // states already built still run on the DFA.
  bool full() const noexcept { return full_.load(std::memory_order_relaxed); }

  using Slot = std::atomic<std::uintptr_t>;
  class Builder;

 private:
  std::optional<bool> matches_bytes(std::string_view text) const noexcept;
  std::optional<bool> matches_code_points(std::string_view text) const noexcept;
  // The successor in `column` of `row`, computing and caching it if unknown.
  std::uintptr_t next(const Slot* row, std::uint32_t column) const noexcept;
  // The same with the column given as an offset in bytes into the row.
  std::uintptr_t follow(const Slot* row, std::uint32_t offset) const noexcept;

  std::array<std::uint16_t, 256> offset_{};       // byte -> its class's first slot, in bytes into a row
  std::array<std::uint16_t, 256> pair_offset_{};  // first byte of a pair -> its pair columns, in bytes
  bool pairs_ = false;
  std::uint32_t eoi_column_ = 0;
  bool unicode_words_ = false;
  const Slot* start_ = nullptr;
  std::unique_ptr<Builder> builder_;
  mutable std::atomic<bool> full_{false};
};

}  // namespace tarnwick::regex
