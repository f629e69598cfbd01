// Dispatch of the Atom operations to the domain of each component.
#include "descr/atom.hpp"

#include "descr/text/text_sources.hpp"

namespace tarnwick::descr {
namespace {

// Applies op to the two values only when both hold the same variant alternative, otherwise returns
// nullopt. Components 0 and 11 share NoneSet, so this compares alternatives, not components.
template <typename Op>
std::optional<Atom> same_kind(const Atom& a, const Atom& b, Op&& op) {
  if (a.value.index() != b.value.index()) return std::nullopt;
  return std::visit(
      [&](const auto& x) -> std::optional<Atom> {
        using T = std::decay_t<decltype(x)>;
        // std::get cannot throw here because the indices were checked equal.
        return op(x, std::get<T>(b.value));
      },
      a.value);
}

// Lifts a domain operation that can fail. A nullopt result fails the Atom operation too.
template <typename T>
std::optional<Atom> wrap(std::optional<T> s) {
  if (!s) return std::nullopt;
  return Atom{std::move(*s)};
}
// Lifts a domain operation that always succeeds.
template <typename T>
std::optional<Atom> wrap(T s) {
  return Atom{std::move(s)};
}

// Domains compared with == in equal. Their inhabited() returns bool rather than an Answer.
template <typename T>
constexpr bool kCompared = std::is_same_v<T, NoneSet> || std::is_same_v<T, BoolSet> || std::is_same_v<T, FloatSet>;

// Whether a container Atom is its whole domain (the other domains are
// cheap enough to combine directly).
bool whole(const Atom& a) {
  // A sequence is whole when it has a single state that accepts and whose one transition has no
  // label.
  if (const auto* seq = std::get_if<SequenceAtom>(&a.value))
    return seq->accepting.size() == 1 && seq->accepting[0] && seq->transitions[0].size() == 1 && !seq->transitions[0][0].label;
  // A set is whole when it is not complemented and has one conjunct with no element constraint and
  // nothing excluded.
  if (const auto* set = std::get_if<SetAtom>(&a.value))
    return !set->complemented && set->conjuncts.size() == 1 && !set->conjuncts[0].element && set->conjuncts[0].excluded.empty();
  if (const auto* map = std::get_if<MappingAtom>(&a.value)) {
    // A mapping is whole when it is not complemented and has one conjunct with no keys and no
    // existentials. Every kind entry in that conjunct must be optional and carry no value.
    if (map->complemented || map->conjuncts.size() != 1) return false;
    const MappingConjunct& c = map->conjuncts[0];
    if (!c.keys.empty() || !c.existentials.empty()) return false;
    for (const KeyEntry& k : c.kinds)
      if (k.value || !k.optional) return false;
    return true;
  }
  // The scalar and text alternatives are never reported whole here. is_full compares them with
  // their universes directly.
  return false;
}

}  // namespace

bool is_full(const Atom& a) {
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        // BoolSet uses bit 0 for false and bit 1 for true, as in literal, so mask 3 holds both.
        if constexpr (std::is_same_v<T, NoneSet>) return x.present;
        else if constexpr (std::is_same_v<T, BoolSet>) return x.mask == 3;
        else if constexpr (std::is_same_v<T, IntSet>) return x == IntSet::universe();
        else if constexpr (std::is_same_v<T, FloatSet>) return x == FloatSet::universe();
        else if constexpr (std::is_same_v<T, TextRef>)
          return x == text_universe(TextKind::Str) || x == text_universe(TextKind::Bytes);
        else return whole(a);
      },
      a.value);
}

// Component 11, like any other number outside 0 to 10, falls to the default and gets the unit
// NoneSet.
Atom full_atom(int component) {
  switch (component) {
    case 0: return Atom{NoneSet::universe()};
    case 1: return Atom{BoolSet::universe()};
    case 2: return Atom{IntSet::universe()};
    case 3: return Atom{FloatSet::universe()};
    case 4: return Atom{text_universe(TextKind::Str)};
    case 5: return Atom{text_universe(TextKind::Bytes)};
    case 6:
    case 7: return Atom{SequenceAtom::full()};
    case 8:
    case 9: return Atom{SetAtom::full()};
    case 10: return Atom{MappingAtom::full()};
    default: return Atom{NoneSet::universe()};
  }
}

std::optional<Atom> join(const Atom& a, const Atom& b) {
  // A whole Atom absorbs the other in a join, so it is returned without calling the domain's join.
  if (a.value.index() == b.value.index() && (whole(a) || whole(b))) return whole(a) ? a : b;
  return same_kind(a, b, [](const auto& x, const auto& y) { return wrap(join(x, y)); });
}

std::optional<Atom> meet(const Atom& a, const Atom& b) {
  // A whole Atom is the identity of meet, so the other Atom is returned unchanged.
  if (a.value.index() == b.value.index() && (whole(a) || whole(b))) return whole(a) ? b : a;
  return same_kind(a, b, [](const auto& x, const auto& y) { return wrap(meet(x, y)); });
}

std::optional<Atom> complement(const Atom& a, int component) {
  return std::visit(
      [&](const auto& x) -> std::optional<Atom> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TextRef>) {
          // Flipping accepts every byte string outside; keep the encodings.
          TextRef outside = descr::complement(x);
          // The plain complement holds every byte string outside. Only str (4) is met with the str
          // universe, so that invalid encodings are dropped. That meet can fail and return
          // nullopt.
          if (component != 4) return Atom{std::move(outside)};
          return wrap(descr::meet(outside, text_universe(TextKind::Str)));
        } else {
          return wrap(x.complement());
        }
      },
      a.value);
}

// Text and the compared scalar domains answer with a bool, which is mapped to Inhabited or Empty.
// Container domains return an Answer themselves.
Answer inhabited(const Atom& a) {
  return std::visit(
      [](const auto& x) -> Answer {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TextRef>) return descr::inhabited(x) ? Answer::Inhabited : Answer::Empty;
        else if constexpr (kCompared<T> || std::is_same_v<T, IntSet>) return x.inhabited() ? Answer::Inhabited : Answer::Empty;
        else return x.inhabited();
      },
      a.value);
}

bool equal(const Atom& a, const Atom& b) {
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.value);
        if constexpr (kCompared<T>) return x == y;
        else return descr::equal(x, y);
      },
      a.value);
}

}  // namespace tarnwick::descr
