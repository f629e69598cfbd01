// The Descriptors of refinement constraints. A refined node's Descriptor is
// its base's met with one of these per constraint; which one depends on the
// base built so far (a float-only base takes float bounds, any other base
// integer bounds), and a constraint the base's kinds cannot carry fails.
#include <string>

#include "descr/builder.hpp"
#include "descr/text/text_sources.hpp"

namespace tarnwick::descr {
namespace {

using ir::ConstraintKind;
using Tag = ConstantDescription::Tag;

// Whether every component outside `allowed` is certainly empty.
template <size_t N>
bool only_in(const Descriptor& d, const int (&allowed)[N]) {
  for (int k = 0; k < kComponents; ++k) {
    bool listed = false;
    for (int a : allowed) listed = listed || a == k;
    if (!listed && !d.components[k].certainly_empty()) return false;
  }
  return true;
}

BoundKind bound_kind(ConstraintKind kind) {
  switch (kind) {
    case ConstraintKind::Ge: return BoundKind::Ge;
    case ConstraintKind::Gt: return BoundKind::Gt;
    case ConstraintKind::Le: return BoundKind::Le;
    default: return BoundKind::Lt;
  }
}

// The integers S as a constraint: the int component S, and the bools whose
// integer value (0 or 1) lies in S.
std::optional<Descriptor> integer_constraint(const Descriptor& base, IntSet s) {
  if (!only_in(base, {1, 2})) return std::nullopt;
  const uint8_t mask = static_cast<uint8_t>((s.contains(0) ? 1 : 0) | (s.contains(1) ? 2 : 0));
  Descriptor d = Descriptor::of_atom(2, Atom{std::move(s)});
  d.components[1] = Descriptor::of_atom(1, Atom{BoolSet{mask}}).components[1];
  return d;
}

std::optional<Descriptor> bound(const ir::Constraint& constraint, const Descriptor& base, const ConstantDescription& c) {
  const BoundKind kind = bound_kind(constraint.kind);
  if (only_in(base, {3})) {
    if (c.tag == Tag::Int) return Descriptor::of_atom(3, Atom{FloatSet::bound(kind, c.integer)});
    if (c.tag == Tag::Float) return Descriptor::of_atom(3, Atom{FloatSet::bound(kind, c.real)});
    return std::nullopt;
  }
  if (c.tag != Tag::Int) return std::nullopt;
  const int64_t v = c.integer;
  switch (kind) {
    case BoundKind::Ge: return integer_constraint(base, IntSet::range(v, std::nullopt));
    case BoundKind::Gt:
      if (v == INT64_MAX) return std::nullopt;
      return integer_constraint(base, IntSet::range(Int128(v) + 1, std::nullopt));
    case BoundKind::Le: return integer_constraint(base, IntSet::range(std::nullopt, v));
    case BoundKind::Lt:
      if (v == INT64_MIN) return std::nullopt;
      return integer_constraint(base, IntSet::range(std::nullopt, Int128(v) - 1));
  }
  return std::nullopt;
}

// Lists or tuples of at least `at_least` and at most `at_most` items.
std::optional<SequenceAtom> sequence_length(uint64_t at_least, std::optional<uint64_t> at_most) {
  std::optional<SequenceAtom> items = SequenceAtom::at_least(at_least);
  if (!items || !at_most) return items;
  if (*at_most >= kSequencePositionCap) return std::nullopt;
  std::optional<SequenceAtom> longer = SequenceAtom::at_least(*at_most + 1);
  if (!longer) return std::nullopt;
  return meet(*items, *longer->complement());
}

// A pattern holds only for str values with a UTF-8 form: the walk matches
// no bytes value and no str holding a lone surrogate.
std::optional<Descriptor> pattern(const ir::Constraint& constraint, const Descriptor& base) {
  if (!only_in(base, {4, 5})) return std::nullopt;
  Descriptor d;
  if (base.components[4].certainly_empty()) return d;
  std::optional<TextRef> text = pattern_automaton("(?:" + std::string(ir::view(constraint.pattern)) + ")", TextKind::Str);
  if (!text) return std::nullopt;
  std::optional<TextRef> encodable = meet(*text, encodable_text_universe());
  if (!encodable) return std::nullopt;
  return Descriptor::of_atom(4, Atom{std::move(*encodable)});
}

}  // namespace

std::optional<Descriptor> Builder::length_descriptor(uint64_t at_least, std::optional<uint64_t> at_most,
                                                     const Descriptor& base) {
  if (!only_in(base, {4, 5, 6, 7})) return std::nullopt;
  Descriptor d;
  for (int k : {4, 5}) {
    if (base.components[k].certainly_empty()) continue;
    std::optional<TextRef> text = length_automaton(k == 4 ? TextKind::Str : TextKind::Bytes, at_least, at_most);
    if (!text) return std::nullopt;
    d.components[k] = Descriptor::of_atom(k, Atom{std::move(*text)}).components[k];
  }
  for (int k : {6, 7}) {
    if (base.components[k].certainly_empty()) continue;
    std::optional<SequenceAtom> items = sequence_length(at_least, at_most);
    if (!items) return std::nullopt;
    d.components[k] = Descriptor::of_atom(k, Atom{std::move(*items)}).components[k];
  }
  return d;
}

std::optional<Descriptor> Builder::constraint_descriptor(const ir::Constraint& constraint, const Descriptor& base) {
  switch (constraint.kind) {
    case ConstraintKind::Ge:
    case ConstraintKind::Gt:
    case ConstraintKind::Le:
    case ConstraintKind::Lt:
      return bound(constraint, base, describe_constant(constraint.value));
    case ConstraintKind::MultipleOf: {
      const ConstantDescription c = describe_constant(constraint.value);
      if (c.tag != Tag::Int) return std::nullopt;
      std::optional<IntSet> multiples = IntSet::multiples_of(c.integer);
      if (!multiples) return std::nullopt;
      return integer_constraint(base, std::move(*multiples));
    }
    case ConstraintKind::MinLen:
    case ConstraintKind::MaxLen: {
      std::optional<uint64_t> at_most;
      if (constraint.kind == ConstraintKind::MaxLen) at_most = constraint.value;
      return length_descriptor(constraint.kind == ConstraintKind::MinLen ? constraint.value : 0, at_most, base);
    }
    case ConstraintKind::Regex:
      return pattern(constraint, base);
    case ConstraintKind::Predicate:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tarnwick::descr
