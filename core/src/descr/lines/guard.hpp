// `Guard`: a conjunction of constraints a value must meet beyond its Atom —
// attributes it has (with values in a Descriptor), classes it is an instance
// of, classes it is not an instance of. A line holds the values of its Atom
// that satisfy at least one Guard of its guard list (or, negated, none).
//
// Guard lists are kept normal: implied classes dropped, unsatisfiable and
// duplicate Guards dropped, at most 256 Guards. Conjunction is the product of
// two lists; negation is De Morgan over single-constraint Guards. Both spend
// the per-thread operation budget and fail (std::nullopt) when it runs out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "descr/describer.hpp"
#include "descr/descriptor_ref.hpp"

namespace tarnwick::descr {

inline constexpr size_t kGuardCap = 256;

struct AttributeConstraint {
  DescriptorRef value;  // null: any value
  bool optional = false;
};

struct Guard {
  std::map<std::string, AttributeConstraint> attributes;
  std::vector<ClassDescription> required;  // sorted by id
  std::vector<ClassDescription> excluded;  // sorted by id
  bool unconstrained() const { return attributes.empty() && required.empty() && excluded.empty(); }
};

using GuardList = std::vector<Guard>;

bool equal(const Guard& a, const Guard& b);
bool equal(const GuardList& a, const GuardList& b);
// Unsatisfiable (Empty), satisfiable (Inhabited) or unknown.
Answer satisfiable(const Guard& guard);
// Drops implied classes, unsatisfiable and duplicate Guards; fails past 256.
bool normalise(GuardList& guards);
std::optional<GuardList> conjoin(const GuardList& a, const GuardList& b);
// The Guards a value satisfies exactly when it satisfies none of `guards`.
std::optional<GuardList> negate(const GuardList& guards);

}  // namespace tarnwick::descr
