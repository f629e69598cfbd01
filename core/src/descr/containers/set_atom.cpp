// Set atoms: materialising complements, the conjunct product, normalisation
// and emptiness.
#include "descr/containers/set_atom.hpp"

#include <algorithm>

#include "descr/budget.hpp"
#include "descr/descriptor.hpp"

namespace tarnwick::descr {
namespace {

using Conjuncts = std::vector<SetConjunct>;

// Whether x is contained in y: the emptiness of x meet not y (unknown: no).
bool contained(const DescriptorRef& x, const DescriptorRef& y) {
  take_operation_if_any();
  // A null `y` is any element, so everything lies inside it; a null `x` against a non-null `y` is
  // answered no.
  if (!y) return true;
  if (!x) return false;
  std::optional<Descriptor> rest = meet(*x, complement(*y));
  // A failed meet or an unknown answer counts as not contained; only a proven empty difference is
  // yes.
  return rest && inhabited(*rest) == Answer::Empty;
}

bool normalise(Conjuncts& conjuncts) {
  for (SetConjunct& c : conjuncts) {
    std::vector<DescriptorRef> narrowed;
    for (const DescriptorRef& x : c.excluded) {
      // Narrowing Xi to Xi meet E keeps the meaning: an element of E outside Xi is also outside Xi
      // meet E.
      std::optional<DescriptorRef> within = meet(x, c.element);
      if (!within) return false;
      narrowed.push_back(*within);
    }
    std::vector<DescriptorRef> kept;
    for (size_t i = 0; i < narrowed.size(); ++i) {
      bool redundant = false;
      for (size_t j = 0; j < narrowed.size() && !redundant; ++j) {
        if (i == j) continue;
        // Drop Xi when it lies inside another Xj (ties: keep the first).
        if (contained(narrowed[i], narrowed[j]) && !(j > i && contained(narrowed[j], narrowed[i]))) redundant = true;
      }
      if (!redundant) kept.push_back(narrowed[i]);
    }
    c.excluded = std::move(kept);
  }
  // Only the excluded lists shrink; the conjunct count is checked, not reduced.
  return conjuncts.size() <= kConjunctCap;
}

std::optional<Conjuncts> product(const Conjuncts& a, const Conjuncts& b) {
  Conjuncts out;
  for (const SetConjunct& x : a) {
    for (const SetConjunct& y : b) {
      if (!take_operation()) return std::nullopt;
      std::optional<DescriptorRef> element = meet(x.element, y.element);
      if (!element) return std::nullopt;
      // (E; X...) meet (F; Y...) is (E meet F; X..., Y...): elements lie in both, and every
      // witness requirement remains.
      SetConjunct both{*element, x.excluded};
      both.excluded.insert(both.excluded.end(), y.excluded.begin(), y.excluded.end());
      out.push_back(std::move(both));
      // From the cap on, each push normalises, and the product fails once the count passes
      // kConjunctCap.
      if (out.size() >= kConjunctCap && !normalise(out)) return std::nullopt;
    }
  }
  if (!normalise(out)) return std::nullopt;
  return out;
}

// The conjuncts of the complement of one conjunct.
Conjuncts complement_of(const SetConjunct& c) {
  Conjuncts out;
  if (c.element) out.push_back(SetConjunct{nullptr, {c.element}});
  // A null element and no exclusions yield no conjuncts: the complement of the full conjunct is
  // the empty union.
  for (const DescriptorRef& x : c.excluded) out.push_back(SetConjunct{x, {}});
  return out;
}

std::optional<Conjuncts> materialise(const SetAtom& a) {
  if (!a.complemented) return a.conjuncts;
  // The complement of a union is the meet of the complements, folded from the full conjunct, which
  // is the identity of the product.
  Conjuncts running{SetConjunct{}};
  for (const SetConjunct& c : a.conjuncts) {
    std::optional<Conjuncts> next = product(running, complement_of(c));
    if (!next) return std::nullopt;
    running = std::move(*next);
  }
  return running;
}

Answer conjunct_inhabited(const SetConjunct& c) {
  Answer answer = Answer::Inhabited;
  // With no exclusions the empty set belongs, so the answer starts as Inhabited; each Xi needs its
  // own element of E outside it.
  for (const DescriptorRef& x : c.excluded) {
    // An element of E outside X must exist.
    std::optional<DescriptorRef> outside = meet(c.element, complement(x));
    Answer a = outside ? inhabited(*outside) : Answer::Unknown;
    if (a == Answer::Empty) return Answer::Empty;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  return answer;
}

}  // namespace

Answer SetAtom::inhabited() const {
  std::optional<Conjuncts> cs = materialise(*this);
  if (!cs) return Answer::Unknown;
  Answer answer = Answer::Empty;
  // Inhabited as soon as one conjunct is; Empty only when every conjunct is proven empty.
  for (const SetConjunct& c : *cs) {
    Answer a = conjunct_inhabited(c);
    if (a == Answer::Inhabited) return a;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  return answer;
}

std::optional<SetAtom> meet(const SetAtom& a, const SetAtom& b) {
  std::optional<Conjuncts> x = materialise(a), y = materialise(b);
  if (!x || !y) return std::nullopt;
  std::optional<Conjuncts> both = product(*x, *y);
  if (!both) return std::nullopt;
  return SetAtom{std::move(*both), false};
}

std::optional<SetAtom> join(const SetAtom& a, const SetAtom& b) {
  // With a complement involved, join is computed as not(not a meet not b).
  if (a.complemented || b.complemented) {
    std::optional<SetAtom> both = meet(*a.complement(), *b.complement());
    if (!both) return std::nullopt;
    return both->complement();
  }
  Conjuncts all = a.conjuncts;
  // Union of conjuncts is concatenation; normalise only narrows exclusions and checks the cap.
  all.insert(all.end(), b.conjuncts.begin(), b.conjuncts.end());
  if (!normalise(all)) return std::nullopt;
  return SetAtom{std::move(all), false};
}

bool equal(const SetAtom& a, const SetAtom& b) {
  // Structural and order-sensitive: the same set written with conjuncts in another order compares
  // unequal.
  if (a.complemented != b.complemented || a.conjuncts.size() != b.conjuncts.size()) return false;
  for (size_t i = 0; i < a.conjuncts.size(); ++i) {
    const SetConjunct& x = a.conjuncts[i];
    const SetConjunct& y = b.conjuncts[i];
    if (!equal(x.element, y.element) || x.excluded.size() != y.excluded.size()) return false;
    for (size_t j = 0; j < x.excluded.size(); ++j)
      if (!equal(x.excluded[j], y.excluded[j])) return false;
  }
  return true;
}

}  // namespace tarnwick::descr
