// `TextAutomaton`: a complete deterministic automaton over bytes that accepts
// exactly the encodings of the texts in a set — UTF-8 for `str`, the bytes
// themselves for `bytes`. It is the Atom of the str and bytes components.
//
// Every automaton handed out is reduced: minimal, its states numbered in
// breadth-first order from the start (state 0), its byte classes the coarsest
// that tell transitions apart, numbered by the first byte of each. So two
// automata accept the same language exactly when their tables are identical,
// and equality is a comparison. Automata are immutable and shared by
// reference counting.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick::descr {

struct TextAutomaton {
  std::array<uint16_t, 256> byte_class{};  // byte -> class id, dense from 0
  uint16_t class_count = 0;                // stride of the transition table
  std::vector<uint32_t> transitions;       // row r holds the successors of state r
  std::vector<uint8_t> accepting;          // one flag per state; state 0 starts

  uint32_t state_count() const { return static_cast<uint32_t>(accepting.size()); }
  uint32_t next(uint32_t state, uint32_t cls) const { return transitions[size_t(state) * class_count + cls]; }
  bool accepts(std::string_view bytes) const;
  friend bool operator==(const TextAutomaton&, const TextAutomaton&) = default;
};

using TextRef = std::shared_ptr<const TextAutomaton>;

// Caps: an automaton from a pattern or a length bound has at most 4096
// states; a product at most 65536 (past either, the operation fails).
inline constexpr uint32_t kPatternStateCap = 4096;
inline constexpr uint32_t kProductStateCap = 65536;

// Minimises, renumbers and canonicalises the classes of a complete automaton.
TextRef reduce(TextAutomaton automaton);

// Product constructions; fail past the product cap.
std::optional<TextRef> join(const TextRef& a, const TextRef& b);
std::optional<TextRef> meet(const TextRef& a, const TextRef& b);
// Every byte string `a` rejects (including ones that encode no str).
TextRef complement(const TextRef& a);
bool inhabited(const TextRef& a);
bool equal(const TextRef& a, const TextRef& b);

}  // namespace tarnwick::descr
