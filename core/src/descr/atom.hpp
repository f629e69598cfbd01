// `Atom`: the leaf domain of one Descriptor component. The variant is fixed by
// the component: None (0) NoneSet, bool (1) BoolSet, int (2) IntSet, float (3)
// FloatSet, str (4) and bytes (5) TextAutomaton, list (6) and tuple (7)
// SequenceAtom, set (8) and frozenset (9) SetAtom, dict (10) MappingAtom, and
// every other value (11) the unit NoneSet, whose values only guards tell
// apart. Operations dispatch on the variant and fail as values.
#pragma once

#include <optional>
#include <variant>

#include "descr/containers/mapping_atom.hpp"
#include "descr/containers/sequence_atom.hpp"
#include "descr/containers/set_atom.hpp"
#include "descr/describer.hpp"
#include "descr/integers/int_set.hpp"
#include "descr/interval/float_set.hpp"
#include "descr/scalar_sets.hpp"
#include "descr/text/text_automaton.hpp"

namespace tarnwick::descr {

inline constexpr int kComponents = 12;
inline constexpr int kOtherComponent = 11;

struct Atom {
  std::variant<NoneSet, BoolSet, IntSet, FloatSet, TextRef, SequenceAtom, SetAtom, MappingAtom> value;
};

// The whole domain of component k.
Atom full_atom(int component);
std::optional<Atom> join(const Atom& a, const Atom& b);
std::optional<Atom> meet(const Atom& a, const Atom& b);
// Within component k's domain (for str: valid encodings only).
std::optional<Atom> complement(const Atom& a, int component);
Answer inhabited(const Atom& a);
// Whether the Atom is certainly its component's whole domain.
bool is_full(const Atom& a);
bool equal(const Atom& a, const Atom& b);

}  // namespace tarnwick::descr
