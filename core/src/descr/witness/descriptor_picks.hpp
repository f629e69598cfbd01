// Picking members of a Descriptor: the witness half of the descriptor stage.
// Where the stage proves `sub meet (complement of sup)` inhabited, these
// functions build a value of that difference from what the Descriptor holds —
// the integer of an IntSet line, the float of a FloatSet, the shortest word
// of a text automaton, a container built from its atom (the shortest
// sequence the automaton accepts, the smallest set and dict a conjunct
// admits), each part picked recursively from its label.
//
// A line guarded by a required class or a required attribute is skipped: the
// core cannot construct an instance. Picks are proposals, not proofs: the
// caller checks each against both schemas before it trusts one.
#pragma once

#include <cstddef>
#include <vector>

#include "descr/descriptor.hpp"
#include "descr/witness/sample.hpp"

namespace tarnwick::descr {

// Up to `limit` members, at most one per component, in the order that reads
// best (int, str, None, bool, float, bytes, list, dict, tuple, set,
// frozenset). Spends the per-thread operation budget; the caller scopes it.
std::vector<Sample> pick_members(const Descriptor& d, size_t limit);

}  // namespace tarnwick::descr
