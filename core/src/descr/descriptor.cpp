// Descriptor-level operations: component-wise join, meet and complement,
// emptiness, equality, and the shared-handle forms used inside guards and
// container labels (a null handle stands for every value).
#include "descr/descriptor.hpp"

#include "descr/budget.hpp"

namespace tarnwick::descr {

Descriptor Descriptor::anything() {
  Descriptor d;
  // Each component gets one line: its full atom under a single default guard, not negated.
  for (int k = 0; k < kComponents; ++k) d.components[k].lines.push_back(Line{full_atom(k), GuardList{Guard{}}, false});
  return d;
}

Descriptor Descriptor::of_atom(int component, Atom atom) {
  Descriptor d;
  // Unknown atoms are kept; only an atom proven empty leaves the component without lines.
  if (inhabited(atom) != Answer::Empty)
    d.components[component].lines.push_back(Line{std::move(atom), GuardList{Guard{}}, false});
  return d;
}

DescriptorRef Descriptor::shared_empty() {
  // Built once and shared by every caller, so all empty complements point at the same handle.
  static const DescriptorRef empty = std::make_shared<const Descriptor>();
  return empty;
}

namespace {
bool certainly_empty(const Descriptor& d) {
  for (const Component& c : d.components)
    if (!c.certainly_empty()) return false;
  return true;
}
}  // namespace

std::optional<Descriptor> join(const Descriptor& a, const Descriptor& b) {
  // A certainly empty side returns the other without spending budget; otherwise one operation is
  // spent for the component-wise join.
  if (certainly_empty(a)) return b;
  if (certainly_empty(b)) return a;
  if (!take_operation()) return std::nullopt;
  Descriptor out;
  for (int k = 0; k < kComponents; ++k) {
    std::optional<Component> c = join(a.components[k], b.components[k], k);
    if (!c) return std::nullopt;
    out.components[k] = std::move(*c);
  }
  return out;
}

std::optional<Descriptor> meet(const Descriptor& a, const Descriptor& b) {
  // Meet has no shortcut and always spends one operation.
  if (!take_operation()) return std::nullopt;
  Descriptor out;
  for (int k = 0; k < kComponents; ++k) {
    std::optional<Component> c = meet(a.components[k], b.components[k], k);
    if (!c) return std::nullopt;
    out.components[k] = std::move(*c);
  }
  return out;
}

Descriptor complement(const Descriptor& d) {
  Descriptor out;
  // Complement spends no budget and cannot fail.
  for (int k = 0; k < kComponents; ++k) out.components[k] = complement(d.components[k], k);
  return out;
}

Answer inhabited(const Descriptor& d) {
  Answer answer = Answer::Empty;
  for (int k = 0; k < kComponents; ++k) {
    Answer a = inhabited(d.components[k], k);
    // Components are disjoint, so the union is inhabited when any one is and empty only when all
    // are proven empty.
    if (a == Answer::Inhabited) return a;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  return answer;
}

bool equal(const Descriptor& a, const Descriptor& b) {
  for (int k = 0; k < kComponents; ++k)
    if (!equal(a.components[k], b.components[k])) return false;
  return true;
}

std::optional<DescriptorRef> join(const DescriptorRef& a, const DescriptorRef& b) {
  // A null handle means any value, and any value absorbs a join.
  if (!a || !b) return DescriptorRef();
  std::optional<Descriptor> both = join(*a, *b);
  if (!both) return std::nullopt;
  return std::make_shared<const Descriptor>(std::move(*both));
}

std::optional<DescriptorRef> meet(const DescriptorRef& a, const DescriptorRef& b) {
  if (!a) return b;
  // A null handle is the identity of meet; the same pointer on both sides returns itself without
  // spending budget.
  if (!b || a == b) return a;
  std::optional<Descriptor> both = meet(*a, *b);
  if (!both) return std::nullopt;
  return std::make_shared<const Descriptor>(std::move(*both));
}

DescriptorRef complement(const DescriptorRef& d) {
  // The complement of any value is empty, given as the one shared handle.
  if (!d) return Descriptor::shared_empty();
  return std::make_shared<const Descriptor>(complement(*d));
}

Answer inhabited(const DescriptorRef& d) { return d ? inhabited(*d) : Answer::Inhabited; }

bool equal(const DescriptorRef& a, const DescriptorRef& b) {
  if (a == b) return true;
  // A null and a non-null handle always compare unequal here, even if the non-null one denotes
  // every value.
  if (!a || !b) return false;
  return equal(*a, *b);
}

}  // namespace tarnwick::descr
