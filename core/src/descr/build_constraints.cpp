// The Descriptors of refinement constraints. A refined node's Descriptor is
// its base's met with one of these per constraint; which components it has
// depends on the base built so far (a numeric bound speaks to each of bool,
// int and float the base holds), and a constraint the base's kinds cannot
// carry fails.
#include <cmath>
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

// The integers S as the bool and int components of a constraint: the int
// component S, and the bools whose integer value (0 or 1) lies in S.
Descriptor integer_part(IntSet s) {
  const uint8_t mask = static_cast<uint8_t>((s.contains(0) ? 1 : 0) | (s.contains(1) ? 2 : 0));
  Descriptor d = Descriptor::of_atom(2, Atom{std::move(s)});
  d.components[1] = Descriptor::of_atom(1, Atom{BoolSet{mask}}).components[1];
  return d;
}

bool holds_integers(const Descriptor& base) {
  return !base.components[1].certainly_empty() || !base.components[2].certainly_empty();
}

// A numeric constraint over a base of bools, ints and floats: the integers it
// admits (when the base holds any) and the floats it admits (likewise).
std::optional<Descriptor> numeric_constraint(const Descriptor& base, const std::optional<IntSet>& integers,
                                             const std::optional<FloatSet>& floats) {
  if (!only_in(base, {1, 2, 3})) return std::nullopt;
  Descriptor d;
  if (holds_integers(base)) {
    if (!integers) return std::nullopt;
    d = integer_part(*integers);
  }
  if (!base.components[3].certainly_empty()) {
    if (!floats) return std::nullopt;
    d.components[3] = Descriptor::of_atom(3, Atom{*floats}).components[3];
  }
  return d;
}

// The integers on the admitted side of a bound, read exactly: a float bound
// is rounded inward (ceil for a lower bound, floor for an upper one). A bound
// past the 128-bit range the sets keep has no exact form here.
std::optional<IntSet> integer_bound(BoundKind kind, const ConstantDescription& c) {
  if (c.tag == Tag::Int) {
    const Int128 v = c.integer;
    switch (kind) {
      case BoundKind::Ge: return IntSet::range(v, std::nullopt);
      case BoundKind::Gt: return IntSet::range(v + 1, std::nullopt);
      case BoundKind::Le: return IntSet::range(std::nullopt, v);
      case BoundKind::Lt: return IntSet::range(std::nullopt, v - 1);
    }
  }
  if (c.tag != Tag::Float || std::isnan(c.real)) return std::nullopt;
  if (std::isinf(c.real)) {
    const bool everything = (c.real < 0) == (kind == BoundKind::Ge || kind == BoundKind::Gt);
    return everything ? IntSet::universe() : IntSet::empty();
  }
  if (std::fabs(c.real) >= 1e38) return std::nullopt;
  switch (kind) {
    case BoundKind::Ge: return IntSet::range(Int128(std::ceil(c.real)), std::nullopt);
    case BoundKind::Gt: return IntSet::range(Int128(std::floor(c.real)) + 1, std::nullopt);
    case BoundKind::Le: return IntSet::range(std::nullopt, Int128(std::floor(c.real)));
    case BoundKind::Lt: return IntSet::range(std::nullopt, Int128(std::ceil(c.real)) - 1);
  }
  return std::nullopt;
}

std::optional<Descriptor> bound(const ir::Constraint& constraint, const Descriptor& base, const ConstantDescription& c) {
  const BoundKind kind = bound_kind(constraint.kind);
  std::optional<FloatSet> floats;
  if (c.tag == Tag::Int) floats = FloatSet::bound(kind, c.integer);
  if (c.tag == Tag::Float) floats = FloatSet::bound(kind, c.real);
  return numeric_constraint(base, integer_bound(kind, c), floats);
}

// `x % n == 0`: the multiples of n among the integers; among the floats
// exactly the integral ones when n is 1 (other divisors pick integral floats
// no interval set describes).
std::optional<Descriptor> multiple(const Descriptor& base, const ConstantDescription& c) {
  if (c.tag != Tag::Int) return std::nullopt;
  std::optional<FloatSet> floats;
  if (c.integer == 1 || c.integer == -1) floats = FloatSet::integral();
  return numeric_constraint(base, IntSet::multiples_of(c.integer), floats);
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
    case ConstraintKind::MultipleOf:
      return multiple(base, describe_constant(constraint.value));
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
