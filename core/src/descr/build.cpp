// The Descriptor of each node kind. Recursion follows the term but is bounded
// by the depth limit (5 levels) and the node budget (64 visits), so it never
// runs deep whatever the term.
#include "descr/build.hpp"

#include <algorithm>

#include "descr/budget.hpp"
#include "descr/builder.hpp"
#include "descr/text/text_sources.hpp"

namespace tarnwick::descr {
namespace {

using ir::Node;
using ir::NodeKind;

// Complement swaps the approximation: the complement of an over-approximation is an
// under-approximation, and the reverse.
Polarity inverted(Polarity p) { return p == Polarity::Over ? Polarity::Under : Polarity::Over; }

// Where recursion stops, Over answers with everything (a superset) and Under with nothing (a
// subset), so the result stays on its side.
Descriptor cut_off(Polarity polarity) {
  return polarity == Polarity::Over ? Descriptor::anything() : Descriptor::empty();
}

// One line in one component, holding the atom under a single guard.
Descriptor with_guard(int component, Atom atom, Guard guard) {
  Descriptor d;
  d.components[component].lines.push_back(Line{std::move(atom), GuardList{std::move(guard)}, false});
  return d;
}

// Every component full, each line under `guard`.
Descriptor everywhere(const Guard& guard) {
  Descriptor d;
  for (int k = 0; k < kComponents; ++k) d.components[k].lines.push_back(Line{full_atom(k), GuardList{guard}, false});
  return d;
}

// Marker class ids are this base plus the kind's value.
constexpr uint32_t kMarkerBase = 0xFFFFFF00u;

bool is_length(const ir::Constraint& c) {
  return c.kind == ir::ConstraintKind::MinLen || c.kind == ir::ConstraintKind::MaxLen;
}

// The tightest [MinLen, MaxLen] range of a refinement's length constraints.
std::pair<uint64_t, std::optional<uint64_t>> length_range(std::span<const ir::Constraint> constraints) {
  // For example, MinLen 2, MinLen 5, MaxLen 10 and MaxLen 7 give {5, 7}. With no MaxLen the upper
  // bound stays empty.
  uint64_t at_least = 0;
  std::optional<uint64_t> at_most;
  for (const ir::Constraint& c : constraints) {
    if (c.kind == ir::ConstraintKind::MinLen) at_least = std::max(at_least, c.value);
    if (c.kind == ir::ConstraintKind::MaxLen) at_most = at_most ? std::min(*at_most, c.value) : c.value;
  }
  return {at_least, at_most};
}

}  // namespace

// The marker's id is also its only ancestor. The description has kind Unknown and both flags
// false.
ClassDescription strict_subclass_marker(KindClass kind) {
  const uint32_t id = kMarkerBase + static_cast<uint32_t>(kind);
  return ClassDescription{id, {id}, KindClass::Unknown, false, false};
}

std::optional<ClassDescription> Builder::describe_class(ir::PoolIndex index) {
  std::optional<ClassDescription> cls = describer_.describe_class(index);
  // A user class of a known kind gets its kind's marker appended to its ancestors. Literal guards
  // list that marker, which sets such classes apart from the built-in type itself.
  if (cls && cls->kind != KindClass::Unknown && !cls->builtin_type) cls->mro.push_back(strict_subclass_marker(cls->kind).id);
  return cls;
}

std::optional<Descriptor> Builder::literal(const Node& node) {
  const ConstantDescription c = describer_.describe_constant(node.index());
  using Tag = ConstantDescription::Tag;
  // Only values of the constant's exact type belong to a literal.
  auto exact = [](int component, Atom atom, KindClass kind) {
    // An empty atom gives the empty Descriptor instead of a guarded line that holds nothing.
    if (inhabited(atom) == Answer::Empty) return Descriptor::empty();
    return with_guard(component, std::move(atom), Guard{{}, {}, {strict_subclass_marker(kind)}});
  };
  switch (c.tag) {
    // None needs no exactness guard, since component 0 holds a single value.
    case Tag::None: return Descriptor::of_atom(0, Atom{NoneSet::universe()});
    // true sets bit 1 (mask 2) and false sets bit 0 (mask 1).
    case Tag::Bool: return Descriptor::of_atom(1, Atom{BoolSet{static_cast<uint8_t>(c.boolean ? 2 : 1)}});
    case Tag::Int: return exact(2, Atom{IntSet::range(c.integer, c.integer)}, KindClass::Int);
    case Tag::Float: return exact(3, Atom{FloatSet::single(c.real)}, KindClass::Float);
    case Tag::Str: return exact(4, Atom{literal_automaton(c.bytes)}, KindClass::Str);
    case Tag::Bytes: return exact(5, Atom{literal_automaton(c.bytes)}, KindClass::Bytes);
    // Any other constant tag has no Descriptor, and the build fails.
    default: return std::nullopt;
  }
}

std::optional<Descriptor> Builder::instance(const Node& node) {
  std::optional<ClassDescription> cls = describe_class(node.index());
  if (!cls) return std::nullopt;
  // A class of unknown kind may hold values of every kind, so each component is filled under a
  // guard naming the class.
  if (cls->kind == KindClass::Unknown) return everywhere(Guard{{}, {*cls}, {}});
  // An enumeration holds only its members, not every value of its kind:
  // filling the kind's whole component would describe values it lacks.
  if (cls->closed) return std::nullopt;
  const int k = static_cast<int>(cls->kind);
  if (cls->builtin_type) {
    Descriptor d = Descriptor::of_atom(k, full_atom(k));
    // Built-in int also fills the bool component, as the Int node case does.
    if (cls->kind == KindClass::Int) d.components[1].lines.push_back(Line{full_atom(1), GuardList{Guard{}}, false});
    return d;
  }
  // A user class of a known kind fills only its kind's component, under a guard naming the class.
  return with_guard(k, full_atom(k), Guard{{}, {*cls}, {}});
}

// Wraps the result in a shared pointer, the form that container atoms hold their parts in.
std::optional<DescriptorRef> Builder::build_ref(const Node& node, int depth, int unfold, Polarity polarity) {
  std::optional<Descriptor> d = build(node, depth, unfold, polarity);
  if (!d) return std::nullopt;
  return std::make_shared<const Descriptor>(std::move(*d));
}

std::optional<Descriptor> Builder::build(const Node& node, int depth, int unfold, Polarity polarity) {
  // Fails once the node budget or the depth runs out. Every visit spends one node.
  if (nodes_left_ == 0 || depth < 1) return std::nullopt;
  --nodes_left_;
  const int below = depth - 1;
  switch (node.kind()) {
    case NodeKind::Anything: return Descriptor::anything();
    case NodeKind::Nothing: return Descriptor::empty();
    case NodeKind::NoneType: return Descriptor::of_atom(0, full_atom(0));
    case NodeKind::Bool: return Descriptor::of_atom(1, full_atom(1));
    case NodeKind::Int: {
      Descriptor d = Descriptor::of_atom(2, full_atom(2));
      d.components[1] = Descriptor::of_atom(1, full_atom(1)).components[1];
      return d;
    }
    case NodeKind::Float: return Descriptor::of_atom(3, full_atom(3));
    case NodeKind::Str: return Descriptor::of_atom(4, full_atom(4));
    case NodeKind::Bytes: return Descriptor::of_atom(5, full_atom(5));
    case NodeKind::Literal: return literal(node);
    // Builds each prefix item and the optional tail one level down. Any failure fails the whole
    // sequence.
    case NodeKind::Sequence: {
      std::vector<DescriptorRef> prefix;
      for (const Node& item : node.prefix()) {
        std::optional<DescriptorRef> d = build_ref(item, below, unfold, polarity);
        if (!d) return std::nullopt;
        prefix.push_back(std::move(*d));
      }
      std::optional<DescriptorRef> tail;
      if (const Node* t = node.tail()) {
        tail = build_ref(*t, below, unfold, polarity);
        if (!tail) return std::nullopt;
      }
      std::optional<SequenceAtom> atom = SequenceAtom::of_items(prefix, tail ? &*tail : nullptr);
      if (!atom) return std::nullopt;
      // Tuples go to component 7 and lists to 6.
      return Descriptor::of_atom(node.is_tuple() ? 7 : 6, Atom{std::move(*atom)});
    }
    case NodeKind::Set: {
      std::optional<DescriptorRef> element = build_ref(node.element(), below, unfold, polarity);
      if (!element) return std::nullopt;
      return Descriptor::of_atom(node.is_frozen() ? 9 : 8, Atom{SetAtom::of_element(std::move(*element))});
    }
    case NodeKind::Dict: {
      std::optional<MappingAtom> atom = mapping(node, below, unfold, polarity);
      if (!atom) return std::nullopt;
      return Descriptor::of_atom(10, Atom{std::move(*atom)});
    }
    // Starts from the default Descriptor and joins each member in. A failed build or join fails
    // the whole union.
    case NodeKind::Union: {
      Descriptor d;
      for (const Node& member : node.members()) {
        std::optional<Descriptor> m = build(member, below, unfold, polarity);
        if (!m || !(m = join(d, *m))) return std::nullopt;
        d = std::move(*m);
      }
      return d;
    }
    case NodeKind::Intersection: {
      // Starts from anything, the identity of meet, and narrows it with each member.
      Descriptor d = Descriptor::anything();
      for (const Node& member : node.members()) {
        std::optional<Descriptor> m = build(member, below, unfold, polarity);
        if (!m || !(m = meet(d, *m))) return std::nullopt;
        d = std::move(*m);
      }
      return d;
    }
    case NodeKind::Complement: {
      // The inner term is built with the opposite polarity, so its complement keeps the caller's
      // side.
      std::optional<Descriptor> inner = build(node.inner(), below, unfold, inverted(polarity));
      if (!inner) return std::nullopt;
      return complement(*inner);
    }
    case NodeKind::Instance: return instance(node);
    // Each attribute narrows every component through a guard. The attribute is optional in the
    // guard when the field is not required.
    case NodeKind::Object: {
      Descriptor d = Descriptor::anything();
      for (const ir::Field& attribute : node.attributes()) {
        std::optional<DescriptorRef> value = build_ref(attribute.node, below, unfold, polarity);
        if (!value) return std::nullopt;
        Guard guard;
        guard.attributes.emplace(std::string(attribute.name_view()), AttributeConstraint{*value, !attribute.required});
        std::optional<Descriptor> next = meet(d, everywhere(guard));
        if (!next) return std::nullopt;
        d = std::move(*next);
      }
      return d;
    }
    case NodeKind::Refined: {
      std::optional<Descriptor> d = build(node.base(), below, unfold, polarity);
      bool lengths_applied = false;
      for (const ir::Constraint& constraint : node.constraints()) {
        // A failed meet on the previous step leaves d empty, which this check catches. After the
        // last constraint, an empty d is returned as it is.
        if (!d) return std::nullopt;
        std::optional<Descriptor> c;
        if (is_length(constraint)) {
          // All length constraints are applied once, as the tightest range, at the first one;
          // later ones are skipped.
          if (lengths_applied) continue;
          lengths_applied = true;
          const auto [at_least, at_most] = length_range(node.constraints());
          c = length_descriptor(at_least, at_most, *d);
        } else {
          c = constraint_descriptor(constraint, *d);
        }
        if (!c) return std::nullopt;
        d = meet(*d, *c);
      }
      return d;
    }
    case NodeKind::BackEdge:
      if (definitions_.empty()) return std::nullopt;
      // Both the unfold branch and the cut-off branch get this visit back.
      ++nodes_left_;  // the edge stands for its definition, which takes the visit
      // The definition is built at the same depth with one less unfold. build_descriptor starts
      // with unfold 1, so the first back edge on a path expands and a second one inside it is cut
      // off.
      if (unfold > 0 && node.index() < definitions_.size())
        return build(definitions_[node.index()], depth, unfold - 1, polarity);
      return cut_off(polarity);
    case NodeKind::Placeholder:
      // A placeholder is always cut off by polarity, unless there are no definitions at all, in
      // which case the build fails.
      if (definitions_.empty()) return std::nullopt;
      return cut_off(polarity);
  }
  return std::nullopt;
}

std::optional<Descriptor> build_descriptor(const Node& node, Describer& describer,
                                           std::span<const Node> definitions, Polarity polarity) {
  // Gives the build a fresh operation budget, and the caller's remainder comes back when it ends.
  OperationBudgetScope budget;
  Builder builder(describer, definitions);
  return builder.build(node, kDepthLimit, 1, polarity);
}

}  // namespace tarnwick::descr
