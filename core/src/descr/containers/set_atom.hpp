// `SetAtom`: the Atom of the set and frozenset components — a union of
// conjuncts, possibly complemented. A conjunct (E; X1 ... Xn) holds the sets
// all of whose elements lie in E and that, for every i, have at least one
// element outside Xi. Labels are Descriptors (null: any element). Complement
// is a flag until an operation needs the conjuncts; materialising it uses
// not(E; X...) = (any; E) or (X1) or ... or (Xn).
#pragma once

#include <optional>
#include <vector>

#include "descr/describer.hpp"
#include "descr/descriptor_ref.hpp"

namespace tarnwick::descr {

inline constexpr size_t kConjunctCap = 256;

struct SetConjunct {
  DescriptorRef element;                // null: any element
  std::vector<DescriptorRef> excluded;  // each must not contain the whole set
};

struct SetAtom {
  std::vector<SetConjunct> conjuncts;
  bool complemented = false;

  static SetAtom full() { return SetAtom{{SetConjunct{}}, false}; }
  static SetAtom of_element(DescriptorRef element) { return SetAtom{{SetConjunct{std::move(element), {}}}, false}; }
  std::optional<SetAtom> complement() const { return SetAtom{conjuncts, !complemented}; }
  Answer inhabited() const;
};

std::optional<SetAtom> join(const SetAtom& a, const SetAtom& b);
std::optional<SetAtom> meet(const SetAtom& a, const SetAtom& b);
bool equal(const SetAtom& a, const SetAtom& b);

}  // namespace tarnwick::descr
