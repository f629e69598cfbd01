// `Descriptor`: the bounded second representation of a set of values, used
// when the structural relation procedures cannot decide. The value universe
// is split by builtin kind into twelve components (None, bool, int, float,
// str, bytes, list, tuple, set, frozenset, dict, everything else); each is a
// union of lines, a line being an exact Atom restricted by guards.
//
// Descriptors are closed under join, meet and complement, so an inclusion
// L <= R becomes the emptiness of L meet (complement of R). A component may
// carry a complemented flag instead of materialised lines, which makes
// complement constant-time and double complement free. Every operation
// spends the per-thread operation budget and fails as a value.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "descr/atom.hpp"
#include "descr/descriptor_ref.hpp"
#include "descr/lines/guard.hpp"

namespace tarnwick::descr {

inline constexpr size_t kLineCap = 256;

struct Line {
  Atom atom;
  GuardList guards;
  bool negated = false;  // holds the Atom's values that satisfy none of the guards
};

struct Component {
  std::vector<Line> lines;
  bool complemented = false;  // denotes the complement of the lines' union
  bool certainly_empty() const { return lines.empty() && !complemented; }
};

struct Descriptor {
  std::array<Component, kComponents> components;

  static Descriptor empty() { return {}; }
  static Descriptor anything();
  // Component k holds `atom` under one unconstrained guard (or nothing when
  // the atom is empty); every other component is empty.
  static Descriptor of_atom(int component, Atom atom);
  static DescriptorRef shared_empty();
};

std::optional<Descriptor> join(const Descriptor& a, const Descriptor& b);
std::optional<Descriptor> meet(const Descriptor& a, const Descriptor& b);
Descriptor complement(const Descriptor& d);
Answer inhabited(const Descriptor& d);
bool equal(const Descriptor& a, const Descriptor& b);

// Shared-handle forms for labels and guards (null handles mean any value).
std::optional<DescriptorRef> join(const DescriptorRef& a, const DescriptorRef& b);
std::optional<DescriptorRef> meet(const DescriptorRef& a, const DescriptorRef& b);
DescriptorRef complement(const DescriptorRef& d);
Answer inhabited(const DescriptorRef& d);
bool equal(const DescriptorRef& a, const DescriptorRef& b);

// Component-level operations, for the container atoms and the tests.
std::optional<Component> join(const Component& a, const Component& b, int k);
std::optional<Component> meet(const Component& a, const Component& b, int k);
Component complement(const Component& c, int k);
std::optional<std::vector<Line>> materialise(const Component& c, int k);
bool equal(const Component& a, const Component& b);
Answer inhabited(const Component& c, int k);

}  // namespace tarnwick::descr
