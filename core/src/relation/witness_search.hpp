// The witness search: proposals for a value of `sub` that is not a value of
// `sup`, so that a "not_subset" answer can name the value that breaks. It
// follows the same structure the inclusion decision walks — a member of a
// union at a time, a record field required by one side and absent from the
// other, a field or item whose values differ, a sequence longer or shorter
// than the other side allows, a key the other side closes — and at every
// pair it also asks the descriptor stage for a member of `sub meet (not
// sup)` (an integer from an IntSet, a float from a FloatSet, the shortest
// word of a text automaton, a container built from its atom). Pairs the
// decision proves included are never searched.
//
// Proposals are not proofs: back edges are unfolded approximately and a
// picked value is never checked against a predicate or a class. The caller
// checks each proposal against both schemas and keeps only a true witness.
// Values of classes the core cannot construct are simply not proposed.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "descr/witness/sample.hpp"
#include "relation/oracle.hpp"

namespace tarnwick::relation {

// How far a search goes. `Structural` proposes from the shapes of the two
// terms alone (and describes single leaves to pick their members): cheap, a
// small multiple of the inclusion query. `Described` also asks the
// descriptor stage for members of every pair's difference: more precise,
// and as costly as that stage can be (a difference of wide records or of
// many literals). Callers try `Structural` first.
enum class Reach : uint8_t { Structural, Described };

// At most `limit` proposals, best first (small, readable values first).
std::vector<descr::Sample> witness_candidates(const ir::Node& sub, const ir::Node& sup,
                                              std::span<const ir::Node> definitions, Oracle& oracle, size_t limit,
                                              Reach reach);

}  // namespace tarnwick::relation
