// Mapping atoms: the conjunct meet, complements of conjuncts, normalisation
// and emptiness (with the candidates that can witness an existential).
#include "descr/containers/mapping_atom.hpp"

#include <algorithm>

#include "descr/budget.hpp"
#include "descr/descriptor.hpp"

namespace tarnwick::descr {
namespace {

using Conjuncts = std::vector<MappingConjunct>;

// Declared ahead of its definition because normalise, defined next, prunes conjuncts with it.
Answer conjunct_inhabited(const MappingConjunct& c);

// Drops every conjunct proven empty, keeping those answering Inhabited or Unknown in their order.
// It fails only when more than kConjunctCap survive, and on failure `conjuncts` is left untouched.
bool normalise(Conjuncts& conjuncts) {
  Conjuncts kept;
  for (MappingConjunct& c : conjuncts) {
    if (conjunct_inhabited(c) == Answer::Empty) continue;
    kept.push_back(std::move(c));
  }
  if (kept.size() > kConjunctCap) return false;
  conjuncts = std::move(kept);
  return true;
}

// The dicts both conjuncts admit. An explicit key on one side only is met with the other side's
// entry for that key's kind, because that entry governs the key there. A key stays optional only
// when both sides let it be absent. Existentials are simply concatenated, and any failed
// Descriptor meet fails the whole meet.
std::optional<MappingConjunct> meet(const MappingConjunct& a, const MappingConjunct& b) {
  MappingConjunct out;
  for (int k = 0; k < kKeyKinds; ++k) {
    std::optional<DescriptorRef> value = meet(a.kinds[k].value, b.kinds[k].value);
    if (!value) return std::nullopt;
    out.kinds[k] = KeyEntry{*value, a.kinds[k].optional && b.kinds[k].optional};
  }
  auto add = [&](const KeyConstant& key, const KeyEntry& mine, const KeyEntry& theirs) -> bool {
    std::optional<DescriptorRef> value = meet(mine.value, theirs.value);
    if (!value) return false;
    out.keys[key] = KeyEntry{*value, mine.optional && theirs.optional};
    return true;
  };
  for (const auto& [key, entry] : a.keys) {
    auto other = b.keys.find(key);
    if (!add(key, entry, other != b.keys.end() ? other->second : b.kinds[key.kind()])) return std::nullopt;
  }
  for (const auto& [key, entry] : b.keys)
    if (!a.keys.contains(key) && !add(key, entry, a.kinds[key.kind()])) return std::nullopt;
  out.existentials = a.existentials;
  out.existentials.insert(out.existentials.end(), b.existentials.begin(), b.existentials.end());
  return out;
}

// Distributes the meet over two unions: 3 conjuncts by 4 give up to 12. Each pair takes one
// operation from the budget, and the product fails once one is refused. Pruning empties whenever
// the cap is reached keeps the list from growing before the final normalise.
std::optional<Conjuncts> product(const Conjuncts& a, const Conjuncts& b) {
  Conjuncts out;
  for (const MappingConjunct& x : a) {
    for (const MappingConjunct& y : b) {
      if (!take_operation()) return std::nullopt;
      std::optional<MappingConjunct> both = meet(x, y);
      if (!both) return std::nullopt;
      out.push_back(std::move(*both));
      if (out.size() >= kConjunctCap && !normalise(out)) return std::nullopt;
    }
  }
  if (!normalise(out)) return std::nullopt;
  return out;
}

// One conjunct per constraint of `c`, each holding the dicts violating it.
Conjuncts complement_of(const MappingConjunct& c) {
  Conjuncts out;
  for (const auto& [key, entry] : c.keys) {
    take_operation_if_any();
    MappingConjunct violated;
    // A required key is violated by being absent or by holding a value outside its Descriptor. An
    // optional key is violated only by being present with such a value, hence the flipped flag.
    violated.keys.emplace(key, KeyEntry{complement(entry.value), !entry.optional});
    out.push_back(std::move(violated));
  }
  std::vector<KeyConstant> explicit_keys;
  for (const auto& [key, entry] : c.keys) explicit_keys.push_back(key);
  for (int k = 0; k < kKeyKinds; ++k) {
    if (!c.kinds[k].value) continue;  // any value: nothing violates it
    take_operation_if_any();
    MappingConjunct violated;
    // Violated by some non-explicit key of kind k whose value lies outside the entry. The explicit
    // keys are excluded because they have their own entries.
    violated.existentials.push_back(Existential{k, complement(c.kinds[k].value), explicit_keys});
    out.push_back(std::move(violated));
  }
  for (const Existential& e : c.existentials) {
    take_operation_if_any();
    MappingConjunct violated;
    // An existential is violated when every key of its kind outside its excluded constants has a
    // value in the complement. The excluded constants become explicit with any value, so the kind
    // entry does not bind them.
    violated.kinds[e.kind] = KeyEntry{complement(e.value), true};
    for (const KeyConstant& key : e.excluded) violated.keys.emplace(key, KeyEntry{nullptr, true});
    out.push_back(std::move(violated));
  }
  return out;
}

std::optional<Conjuncts> materialise(const MappingAtom& a) {
  if (!a.complemented) return a.conjuncts;
  // A complemented atom is the meet of its conjuncts' complements, each of them a union. Starting
  // from the full conjunct means a complemented atom with no conjuncts yields every mapping. Two
  // conjuncts with 2 and 3 constraints give up to 6 conjuncts.
  Conjuncts running{MappingConjunct{}};
  for (const MappingConjunct& c : a.conjuncts) {
    std::optional<Conjuncts> next = product(running, complement_of(c));
    if (!next) return std::nullopt;
    running = std::move(*next);
  }
  return running;
}

Answer meet_inhabited(const DescriptorRef& a, const DescriptorRef& b) {
  std::optional<DescriptorRef> both = meet(a, b);
  // A meet that fails to build gives Unknown, not Empty.
  return both ? inhabited(*both) : Answer::Unknown;
}

// Whether a key of kind k outside the explicit keys and `excluded` exists.
bool fresh_key_exists(const MappingConjunct& c, int kind, const std::vector<KeyConstant>& excluded) {
  auto taken = [&](const KeyConstant& key) {
    return c.keys.contains(key) || std::find(excluded.begin(), excluded.end(), key) != excluded.end();
  };
  // None has one key and bool has two, so a fresh key of those kinds can run out. Every other kind
  // is taken as unbounded, because the explicit keys are finite.
  if (kind == kKeyNone) return !taken(KeyConstant{KeyConstant::Tag::None, 0, {}});
  if (kind == kKeyBool)
    return !taken(KeyConstant{KeyConstant::Tag::Bool, 0, {}}) || !taken(KeyConstant{KeyConstant::Tag::Bool, 1, {}});
  return true;
}

// The same dict key under two constants: int 0/1 and bool False/True.
bool collide(const std::vector<KeyConstant>& forced) {
  // Example: forced int 1 and forced bool True make the conjunct Empty. Every pair is checked, so
  // the cost is quadratic in the number of forced keys.
  for (const KeyConstant& x : forced)
    for (const KeyConstant& y : forced)
      if (x.tag == KeyConstant::Tag::Int && y.tag == KeyConstant::Tag::Bool && x.integer == y.integer) return true;
  return false;
}

Answer conjunct_inhabited(const MappingConjunct& c) {
  Answer answer = Answer::Inhabited;
  std::vector<KeyConstant> forced;
  // Only required keys must hold an inhabited value; optional ones may simply be absent.
  for (const auto& [key, entry] : c.keys) {
    if (entry.optional) continue;
    forced.push_back(key);
    Answer a = inhabited(entry.value);
    if (a == Answer::Empty) return Answer::Empty;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  // Each existential needs a witness: either an explicit key of its kind that is not excluded, or
  // a fresh key governed by the kind entry. The best answer over these candidates counts.
  for (const Existential& e : c.existentials) {
    Answer best = Answer::Empty;
    const KeyConstant* only = nullptr;
    int candidates = 0;
    for (const auto& [key, entry] : c.keys) {
      if (key.kind() != e.kind || std::find(e.excluded.begin(), e.excluded.end(), key) != e.excluded.end()) continue;
      ++candidates;
      only = &key;
      Answer a = meet_inhabited(entry.value, e.value);
      if (a == Answer::Inhabited) best = a;
      else if (a == Answer::Unknown && best == Answer::Empty) best = a;
    }
    if (fresh_key_exists(c, e.kind, e.excluded)) {
      ++candidates;
      only = nullptr;
      Answer a = meet_inhabited(c.kinds[e.kind].value, e.value);
      if (a == Answer::Inhabited) best = a;
      else if (a == Answer::Unknown && best == Answer::Empty) best = a;
    }
    if (best == Answer::Empty) return Answer::Empty;
    if (best == Answer::Unknown) answer = Answer::Unknown;
    // When the single candidate is an explicit key, that key must be present, so it joins the
    // collision check even if it is optional.
    if (candidates == 1 && only) forced.push_back(*only);
  }
  if (collide(forced)) return Answer::Empty;
  return answer;
}

bool equal(const KeyEntry& a, const KeyEntry& b) { return a.optional == b.optional && equal(a.value, b.value); }

bool equal(const MappingConjunct& a, const MappingConjunct& b) {
  if (a.keys.size() != b.keys.size() || a.existentials.size() != b.existentials.size()) return false;
  // std::map iterates its keys in order, so two maps of equal size can be walked in step.
  for (auto x = a.keys.begin(), y = b.keys.begin(); x != a.keys.end(); ++x, ++y)
    if (x->first != y->first || !equal(x->second, y->second)) return false;
  for (int k = 0; k < kKeyKinds; ++k)
    if (!equal(a.kinds[k], b.kinds[k])) return false;
  // Existentials are compared position by position, so the same existentials in another order are
  // unequal.
  for (size_t i = 0; i < a.existentials.size(); ++i) {
    const Existential& x = a.existentials[i];
    const Existential& y = b.existentials[i];
    if (x.kind != y.kind || x.excluded != y.excluded || !equal(x.value, y.value)) return false;
  }
  return true;
}

}  // namespace

int KeyConstant::kind() const {
  switch (tag) {
    case Tag::None: return kKeyNone;
    case Tag::Bool: return kKeyBool;
    case Tag::Int: return kKeyInt;
    case Tag::Str: return kKeyStr;
    case Tag::Bytes: return kKeyBytes;
  }
  // Reached only for a tag outside the enum's named values.
  return kKeyOther;
}

Answer MappingAtom::inhabited() const {
  std::optional<Conjuncts> cs = materialise(*this);
  // Materialising a complement can fail on the budget or on the cap; the answer is then Unknown.
  if (!cs) return Answer::Unknown;
  // A union is inhabited when any conjunct is, and Empty only when every conjunct is, including
  // when there are none.
  Answer answer = Answer::Empty;
  for (const MappingConjunct& c : *cs) {
    Answer a = conjunct_inhabited(c);
    if (a == Answer::Inhabited) return a;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  return answer;
}

std::optional<MappingAtom> meet(const MappingAtom& a, const MappingAtom& b) {
  // Both sides are materialised, so a complemented input is expanded first; the result is never
  // complemented.
  std::optional<Conjuncts> x = materialise(a), y = materialise(b);
  if (!x || !y) return std::nullopt;
  std::optional<Conjuncts> both = product(*x, *y);
  if (!both) return std::nullopt;
  return MappingAtom{std::move(*both), false};
}

std::optional<MappingAtom> join(const MappingAtom& a, const MappingAtom& b) {
  // By De Morgan, a ∪ b is the complement of ¬a ∩ ¬b, so a complemented side needs no expansion
  // here.
  if (a.complemented || b.complemented) {
    std::optional<MappingAtom> both = meet(*a.complement(), *b.complement());
    if (!both) return std::nullopt;
    return both->complement();
  }
  Conjuncts all = a.conjuncts;
  all.insert(all.end(), b.conjuncts.begin(), b.conjuncts.end());
  return normalised(std::move(all));
}

std::optional<MappingAtom> normalised(std::vector<MappingConjunct> conjuncts) {
  Conjuncts kept;
  for (MappingConjunct& c : conjuncts)
    if (std::none_of(kept.begin(), kept.end(), [&](const MappingConjunct& k) { return equal(k, c); }))
      kept.push_back(std::move(c));
  if (!normalise(kept)) return std::nullopt;
  return MappingAtom{std::move(kept), false};
}

bool equal(const MappingAtom& a, const MappingAtom& b) {
  // The comparison is structural and order-sensitive: the same union listed in another order
  // compares unequal.
  if (a.complemented != b.complemented || a.conjuncts.size() != b.conjuncts.size()) return false;
  for (size_t i = 0; i < a.conjuncts.size(); ++i)
    if (!equal(a.conjuncts[i], b.conjuncts[i])) return false;
  return true;
}

}  // namespace tarnwick::descr
