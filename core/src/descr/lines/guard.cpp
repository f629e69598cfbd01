// Guards: satisfiability, normalisation, conjunction and negation.
#include "descr/lines/guard.hpp"

#include <algorithm>

#include "descr/budget.hpp"
#include "descr/descriptor.hpp"

namespace tarnwick::descr {
namespace {

// Compares element by element in order, so both lists must be sorted by id, as `insert_class`
// keeps them.
bool same_ids(const std::vector<ClassDescription>& a, const std::vector<ClassDescription>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Keeps `into` sorted by id with unique ids. If a class with the same id is already present, the
// existing entry stays.
void insert_class(std::vector<ClassDescription>& into, const ClassDescription& cls) {
  auto at = std::lower_bound(into.begin(), into.end(), cls.id,
                             [](const ClassDescription& c, uint32_t id) { return c.id < id; });
  if (at == into.end() || at->id != cls.id) into.insert(at, cls);
}

// Drops classes implied by others and optional attributes without a value.
void simplify(Guard& guard) {
  // An optional attribute with a null value constrains nothing, so it is removed.
  std::erase_if(guard.attributes, [](const auto& entry) { return entry.second.optional && !entry.second.value; });
  std::vector<ClassDescription> required;
  for (const ClassDescription& c : guard.required) {
    // Requiring a subclass implies requiring its base. For example, if B's mro lists A, requiring
    // A and B keeps only B.
    bool implied = std::any_of(guard.required.begin(), guard.required.end(), [&](const ClassDescription& other) {
      return other.id != c.id && other.derives_from(c.id);
    });
    if (!implied) required.push_back(c);
  }
  guard.required = std::move(required);
  std::vector<ClassDescription> excluded;
  for (const ClassDescription& c : guard.excluded) {
    // Excluding a base already excludes its subclasses, so an excluded class deriving from another
    // excluded one is dropped.
    bool covered = std::any_of(guard.excluded.begin(), guard.excluded.end(), [&](const ClassDescription& other) {
      return other.id != c.id && c.derives_from(other.id);
    });
    if (!covered) excluded.push_back(c);
  }
  guard.excluded = std::move(excluded);
}

// Conjunction of two guards. Attributes with the same name have their values met, and the
// attribute stays optional only when both sides are optional. Class lists are merged. A failed
// value meet fails the whole result.
std::optional<Guard> combine(const Guard& a, const Guard& b) {
  Guard out = a;
  for (const auto& [name, constraint] : b.attributes) {
    auto [it, fresh] = out.attributes.emplace(name, constraint);
    if (fresh) continue;
    AttributeConstraint& mine = it->second;
    std::optional<DescriptorRef> both = meet(mine.value, constraint.value);
    if (!both) return std::nullopt;
    mine.value = *both;
    mine.optional = mine.optional && constraint.optional;
  }
  for (const ClassDescription& c : b.required) insert_class(out.required, c);
  for (const ClassDescription& c : b.excluded) insert_class(out.excluded, c);
  simplify(out);
  return out;
}

// The single-constraint Guards whose union is the negation of `guard`.
GuardList negations(const Guard& guard) {
  // Produces one guard per constraint, each with the constraint inverted. A required class becomes
  // an excluded one, an excluded class becomes a required one, and an attribute gets its
  // complemented value with the optional flag flipped.
  GuardList out;
  for (const auto& [name, constraint] : guard.attributes) {
    take_operation_if_any();
    Guard g;
    g.attributes.emplace(name, AttributeConstraint{complement(constraint.value), !constraint.optional});
    out.push_back(std::move(g));
  }
  for (const ClassDescription& c : guard.required) out.push_back(Guard{{}, {}, {c}});
  for (const ClassDescription& c : guard.excluded) out.push_back(Guard{{}, {c}, {}});
  return out;
}

}  // namespace

bool ClassDescription::derives_from(uint32_t ancestor) const {
  return std::find(mro.begin(), mro.end(), ancestor) != mro.end();
}

// The maps are ordered, so iterating them in parallel pairs equal keys when the sizes match.
bool equal(const Guard& a, const Guard& b) {
  if (!same_ids(a.required, b.required) || !same_ids(a.excluded, b.excluded)) return false;
  if (a.attributes.size() != b.attributes.size()) return false;
  for (auto x = a.attributes.begin(), y = b.attributes.begin(); x != a.attributes.end(); ++x, ++y) {
    if (x->first != y->first || x->second.optional != y->second.optional) return false;
    if (!equal(x->second.value, y->second.value)) return false;
  }
  return true;
}

bool equal(const GuardList& a, const GuardList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!equal(a[i], b[i])) return false;
  return true;
}

// Empty when a required class derives from an excluded one, or when two required classes of
// different known kinds are unrelated by derivation. After that, each non-optional attribute with
// a value is checked: an empty value makes the guard Empty, and an unknown one makes it Unknown.
Answer satisfiable(const Guard& guard) {
  for (const ClassDescription& r : guard.required) {
    for (const ClassDescription& x : guard.excluded)
      if (r.derives_from(x.id)) return Answer::Empty;
    for (const ClassDescription& s : guard.required) {
      // Pairs of unknown or equal kind, including a class paired with itself, are not judged here.
      if (r.kind == KindClass::Unknown || s.kind == KindClass::Unknown || r.kind == s.kind) continue;
      if (!r.derives_from(s.id) && !s.derives_from(r.id)) return Answer::Empty;
    }
  }
  Answer answer = Answer::Inhabited;
  for (const auto& [name, constraint] : guard.attributes) {
    if (constraint.optional || !constraint.value) continue;
    Answer a = inhabited(constraint.value);
    if (a == Answer::Empty) return Answer::Empty;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  // Two or more required classes may have no common subclass, so the answer is at best Unknown.
  if (guard.required.size() >= 2 && answer == Answer::Inhabited) answer = Answer::Unknown;
  return answer;
}

// Duplicates are found structurally after `simplify`, so guards must be simplified before `equal`
// compares them.
bool normalise(GuardList& guards) {
  GuardList kept;
  for (Guard& guard : guards) {
    simplify(guard);
    if (satisfiable(guard) == Answer::Empty) continue;
    bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const Guard& k) { return equal(k, guard); });
    if (!duplicate) kept.push_back(std::move(guard));
  }
  if (kept.size() > kGuardCap) return false;
  guards = std::move(kept);
  return true;
}

// Distributes conjunction over disjunction, spending one operation per pair of guards. For
// example, 3 and 4 guards give 12 combined guards before normalising.
std::optional<GuardList> conjoin(const GuardList& a, const GuardList& b) {
  // One unconstrained guard is the unit of conjunction.
  if (a.size() == 1 && a[0].unconstrained()) return b;
  if (b.size() == 1 && b[0].unconstrained()) return a;
  GuardList out;
  for (const Guard& x : a) {
    for (const Guard& y : b) {
      if (!take_operation()) return std::nullopt;
      std::optional<Guard> both = combine(x, y);
      if (!both) return std::nullopt;
      out.push_back(std::move(*both));
      // Normalising at the cap bounds memory. Failure means more than kGuardCap distinct guards
      // remain.
      if (out.size() >= kGuardCap && !normalise(out)) return std::nullopt;
    }
  }
  if (!normalise(out)) return std::nullopt;
  return out;
}

// Applies De Morgan: not (g1 or g2) = (not g1) and (not g2), where each not gi is a union of
// single-constraint guards. An empty input yields one unconstrained guard, which is everything. An
// unconstrained input guard has no negations, so running becomes empty and the loop stops.
std::optional<GuardList> negate(const GuardList& guards) {
  GuardList running{Guard{}};
  for (const Guard& guard : guards) {
    std::optional<GuardList> next = conjoin(running, negations(guard));
    if (!next) return std::nullopt;
    running = std::move(*next);
    if (running.empty()) break;
  }
  return running;
}

}  // namespace tarnwick::descr
