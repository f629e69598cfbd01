// `SequenceAtom`: the Atom of the list and tuple components — a complete
// deterministic automaton whose letters are container items, its transition
// labels Descriptors. The labels of one state are pairwise disjoint and
// cover every value; at most one transition per state carries no label and
// takes every item the others do not (the else transition). A sequence
// belongs when reading its items from state 0 ends in an accepting state.
//
// Prefix positions, a repeating tail and length bounds all become such
// automata; join and meet are product constructions, complement flips the
// accepting flags. Label operations spend the operation budget and fail.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "descr/describer.hpp"
#include "descr/descriptor_ref.hpp"

namespace tarnwick::descr {

struct SequenceTransition {
  DescriptorRef label;  // null: the else transition
  uint32_t target = 0;
};

struct SequenceAtom {
  std::vector<std::vector<SequenceTransition>> transitions;  // per state
  std::vector<uint8_t> accepting;                            // per state

  static SequenceAtom full();
  // Sequences whose item i lies in prefix[i] and, past the prefix, in `tail`
  // (no tail: exactly the prefix length).
  static std::optional<SequenceAtom> of_items(const std::vector<DescriptorRef>& prefix, const DescriptorRef* tail);
  // Sequences of at least `n` items; fails past 4096.
  static std::optional<SequenceAtom> at_least(uint64_t n);

  std::optional<SequenceAtom> complement() const;
  Answer inhabited() const;
};

std::optional<SequenceAtom> join(const SequenceAtom& a, const SequenceAtom& b);
std::optional<SequenceAtom> meet(const SequenceAtom& a, const SequenceAtom& b);
bool equal(const SequenceAtom& a, const SequenceAtom& b);

// The items a state's else transition takes (the complement of its other
// labels); nullopt when unavailable.
std::optional<DescriptorRef> else_label(const std::vector<SequenceTransition>& state);

inline constexpr uint64_t kSequencePositionCap = 4096;

}  // namespace tarnwick::descr
