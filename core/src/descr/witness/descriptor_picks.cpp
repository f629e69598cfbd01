// Members of Descriptors, component by component and atom by atom.
#include "descr/witness/descriptor_picks.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "descr/witness/leaf_picks.hpp"

namespace tarnwick::descr {
namespace {

using Kind = Sample::Kind;

// Nesting of labels inside labels is bounded by the build's depth; this is a
// second guard against a pathological automaton product.
constexpr int kPickDepth = 12;
// The components are tried in this order. Each index from 0 to 10 appears exactly once.
constexpr std::array<int, 11> kReadableOrder{2, 4, 0, 1, 3, 5, 6, 10, 7, 8, 9};

// Declared ahead because it and `pick_label` call each other.
std::optional<Sample> pick_one(const Descriptor& d, int depth);

// A member of a label; a null label admits any value, and None is the smallest.
std::optional<Sample> pick_label(const DescriptorRef& label, int depth) {
  if (!label) return Sample::none();
  return pick_one(*label, depth);
}

std::optional<Sample> pick_label_meet(const DescriptorRef& a, const DescriptorRef& b, int depth) {
  // When the labels cannot be met there is nothing to pick.
  std::optional<DescriptorRef> both = meet(a, b);
  if (!both) return std::nullopt;
  return pick_label(*both, depth);
}

// The shortest accepted sequence: breadth first from the start, each item
// picked from the label of the transition that first reaches a state.
std::optional<Sample> pick_sequence(const SequenceAtom& a, Kind kind, int depth) {
  const size_t n = a.accepting.size();
  // An automaton with no states accepts nothing.
  if (n == 0) return std::nullopt;
  struct Step {
    uint32_t from;
    Sample item;
  };
  // `reached` holds -1 for unvisited states, -2 for the start and otherwise the index of the step
  // that first reached the state.
  std::vector<int64_t> reached(n, -1);
  std::vector<Step> steps;
  std::vector<uint32_t> queue{0};
  reached[0] = -2;
  for (size_t i = 0; i < queue.size(); ++i) {
    const uint32_t s = queue[i];
    if (a.accepting[s]) {
      std::vector<Sample> items;
      // The walk follows the steps back to the start and inserts each item at the front, which
      // restores the original order.
      for (int64_t at = reached[s]; at >= 0; at = reached[steps[size_t(at)].from])
        items.insert(items.begin(), steps[size_t(at)].item);
      return Sample::container(kind, std::move(items));
    }
    // The outer optional being empty means the else label has not been computed yet. An empty
    // inner value means the state has no else label, so unlabelled transitions are skipped.
    std::optional<std::optional<DescriptorRef>> rest;
    for (const SequenceTransition& t : a.transitions[s]) {
      if (reached[t.target] != -1) continue;
      DescriptorRef label = t.label;
      if (!label) {
        if (!rest) rest = else_label(a.transitions[s]);
        if (!*rest) continue;
        label = **rest;
      }
      std::optional<Sample> item = pick_label(label, depth);
      // A label with no member leaves the target unreached, so a later transition can still reach
      // it.
      if (!item) continue;
      // Because the search is breadth-first, the first step that reaches a state uses the fewest
      // items, so the sequence found is shortest.
      reached[t.target] = static_cast<int64_t>(steps.size());
      steps.push_back({s, std::move(*item)});
      queue.push_back(t.target);
    }
  }
  return std::nullopt;
}

// The smallest set a conjunct admits: empty when nothing is excluded, else
// one element outside each excluded subset.
std::optional<Sample> pick_set(const SetAtom& atom, Kind kind, int depth) {
  std::optional<SetAtom> plain = meet(atom, SetAtom::full());
  if (!plain) return std::nullopt;
  // Each conjunct is tried in turn, and the first one whose exclusions can all be met produces the
  // set.
  for (const SetConjunct& c : plain->conjuncts) {
    std::vector<Sample> elements;
    bool built = true;
    for (const DescriptorRef& x : c.excluded) {
      // For each excluded set, the loop picks an element that lies inside the element label and
      // outside that set.
      std::optional<Sample> e = pick_label_meet(c.element, complement(x), depth);
      if (!e) {
        built = false;
        break;
      }
      elements.push_back(std::move(*e));
    }
    // A conjunct with no exclusions produces the empty container.
    if (built) return Sample::container(kind, std::move(elements));
  }
  return std::nullopt;
}

Sample key_sample(const KeyConstant& key) {
  switch (key.tag) {
    case KeyConstant::Tag::None: return Sample::none();
    case KeyConstant::Tag::Bool: return Sample::of_bool(key.integer != 0);
    case KeyConstant::Tag::Int: return Sample::of_int(key.integer);
    case KeyConstant::Tag::Str: return Sample::of_text(Kind::Str, key.bytes);
    case KeyConstant::Tag::Bytes: return Sample::of_text(Kind::Bytes, key.bytes);
  }
  return Sample::none();
}

bool taken(const MappingConjunct& c, const std::vector<KeyConstant>& excluded, const KeyConstant& key) {
  // A key is taken when it is explicit in the conjunct or appears in the excluded list.
  return c.keys.contains(key) || std::find(excluded.begin(), excluded.end(), key) != excluded.end();
}

// A key of `kind` that is neither explicit in the conjunct nor excluded.
std::optional<Sample> fresh_key(const MappingConjunct& c, int kind, const std::vector<KeyConstant>& excluded) {
  using Tag = KeyConstant::Tag;
  switch (kind) {
    case kKeyNone:
      if (taken(c, excluded, {Tag::None, 0, {}})) return std::nullopt;
      return Sample::none();
    case kKeyBool:
      for (int b : {0, 1})
        if (!taken(c, excluded, {Tag::Bool, b, {}})) return Sample::of_bool(b != 0);
      return std::nullopt;
    case kKeyInt:
      // This picks the smallest non-negative int that is free. The loop ends because only finitely
      // many keys are taken.
      for (int64_t i = 0;; ++i)
        if (!taken(c, excluded, {Tag::Int, i, {}})) return Sample::of_int(i);
    case kKeyStr:
    case kKeyBytes:
      // The candidate names are "extra", "extra_1", "extra_2" and so on, until one is free.
      for (int i = 0;; ++i) {
        std::string name = i == 0 ? "extra" : "extra_" + std::to_string(i);
        if (!taken(c, excluded, {kind == kKeyStr ? Tag::Str : Tag::Bytes, 0, name}))
          return Sample::of_text(kind == kKeyStr ? Kind::Str : Kind::Bytes, name);
      }
    case kKeyFloat: return Sample::of_float(0.5);  // no float constant is ever explicit
    case kKeyTuple: return Sample::container(Kind::Tuple);
    case kKeyFrozenSet: return Sample::container(Kind::FrozenSet);
    default: return std::nullopt;  // an instance of some class: not constructed
  }
}

// Fills `entries` (key, value pairs) with the required keys of a conjunct,
// then satisfies each existential with an explicit key or a fresh one.
std::optional<Sample> pick_dict_conjunct(const MappingConjunct& c, int depth) {
  std::vector<std::pair<KeyConstant, Sample>> explicit_entries;
  std::vector<Sample> fresh_entries;
  for (const auto& [key, entry] : c.keys) {
    // Optional keys are left out, which keeps the dict small.
    if (entry.optional) continue;
    std::optional<Sample> value = pick_label(entry.value, depth);
    if (!value) return std::nullopt;
    explicit_entries.emplace_back(key, std::move(*value));
  }
  for (const Existential& e : c.existentials) {
    bool met = false;
    for (const auto& [key, entry] : c.keys) {
      // An explicit key can serve an existential only if it has the right kind and the existential
      // does not exclude it.
      if (key.kind() != e.kind || std::find(e.excluded.begin(), e.excluded.end(), key) != e.excluded.end()) continue;
      // The value must satisfy both the key's own label and the existential's label.
      std::optional<Sample> value = pick_label_meet(entry.value, e.value, depth);
      if (!value) continue;
      const auto& wanted = key;  // a structured binding: clang 14 cannot capture it
      auto present = std::find_if(explicit_entries.begin(), explicit_entries.end(),
                                  [&wanted](const auto& kv) { return kv.first == wanted; });
      // A key that is already present gets its value replaced instead of being added twice.
      if (present != explicit_entries.end()) present->second = std::move(*value);
      else explicit_entries.emplace_back(key, std::move(*value));
      met = true;
      break;
    }
    if (met) continue;
    std::optional<Sample> key = fresh_key(c, e.kind, e.excluded);
    // The value of a fresh key must satisfy both the conjunct's label for that key kind and the
    // existential's label.
    std::optional<Sample> value = key ? pick_label_meet(c.kinds[e.kind].value, e.value, depth) : std::nullopt;
    // When no key or no value can be found, this conjunct fails and `pick_dict` moves on to the
    // next one.
    if (!value) return std::nullopt;
    fresh_entries.push_back(std::move(*key));
    fresh_entries.push_back(std::move(*value));
  }
  // Dict items are stored flat, as key, value, key, value.
  Sample dict = Sample::container(Kind::Dict);
  for (auto& [key, value] : explicit_entries) {
    dict.items.push_back(key_sample(key));
    dict.items.push_back(std::move(value));
  }
  for (Sample& part : fresh_entries) dict.items.push_back(std::move(part));
  return dict;
}

std::optional<Sample> pick_dict(const MappingAtom& atom, int depth) {
  std::optional<MappingAtom> plain = meet(atom, MappingAtom::full());
  if (!plain) return std::nullopt;
  for (const MappingConjunct& c : plain->conjuncts)
    if (std::optional<Sample> dict = pick_dict_conjunct(c, depth)) return dict;
  return std::nullopt;
}

std::optional<Sample> pick_atom(const Atom& atom, int component, int depth) {
  const bool second = component % 2 == 1;  // bytes, tuple, frozenset
  return std::visit(
      [&](const auto& x) -> std::optional<Sample> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, NoneSet>) {
          // None is picked only in component 0.
          if (!x.present || component != 0) return std::nullopt;
          return Sample::none();
        } else if constexpr (std::is_same_v<T, BoolSet>) {
          if (!x.inhabited()) return std::nullopt;
          // This picks false when bit 0 of the mask is set, and true otherwise.
          return Sample::of_bool((x.mask & 1u) == 0);
        } else if constexpr (std::is_same_v<T, IntSet>) {
          std::optional<Int128> i = pick_int(x);
          if (!i) return std::nullopt;
          return Sample::of_int(*i);
        } else if constexpr (std::is_same_v<T, FloatSet>) {
          std::optional<double> f = pick_float(x);
          if (!f) return std::nullopt;
          return Sample::of_float(*f);
        } else if constexpr (std::is_same_v<T, TextRef>) {
          // A null automaton yields no pick.
          std::optional<std::string> w = x ? pick_word(*x) : std::nullopt;
          if (!w) return std::nullopt;
          return Sample::of_text(second ? Kind::Bytes : Kind::Str, std::move(*w));
        } else if constexpr (std::is_same_v<T, SequenceAtom>) {
          return pick_sequence(x, second ? Kind::Tuple : Kind::List, depth);
        } else if constexpr (std::is_same_v<T, SetAtom>) {
          return pick_set(x, second ? Kind::FrozenSet : Kind::Set, depth);
        } else {
          return pick_dict(x, depth);
        }
      },
      atom.value);
}

// A plain builtin value satisfies a guard that asks for no class and no
// attribute (excluded classes and optional attributes are left to the
// caller's check).
bool plain_values_may_satisfy(const Guard& guard) {
  // A guard that requires any class cannot be met by a plain builtin value.
  if (!guard.required.empty()) return false;
  return std::all_of(guard.attributes.begin(), guard.attributes.end(),
                     [](const auto& entry) { return entry.second.optional; });
}

std::optional<Sample> pick_in_component(const Component& c, int k, int depth) {
  // When `materialise` fails, the component yields nothing.
  std::optional<std::vector<Line>> lines = materialise(c, k);
  if (!lines) return std::nullopt;
  for (const Line& line : *lines) {
    // The guards of a negated line are negated first, and a line whose negation fails is skipped.
    std::optional<GuardList> guards = line.negated ? negate(line.guards) : std::optional<GuardList>(line.guards);
    // A line is used only when at least one of its guards admits plain values.
    if (!guards || std::none_of(guards->begin(), guards->end(), plain_values_may_satisfy)) continue;
    if (std::optional<Sample> s = pick_atom(line.atom, k, depth)) return s;
  }
  return std::nullopt;
}

std::optional<Sample> pick_one(const Descriptor& d, int depth) {
  // The depth cap stops the recursion even when labels nest without end.
  if (depth >= kPickDepth) return std::nullopt;
  for (int k : kReadableOrder)
    if (std::optional<Sample> s = pick_in_component(d.components[size_t(k)], k, depth + 1)) return s;
  return std::nullopt;
}

}  // namespace

std::vector<Sample> pick_members(const Descriptor& d, size_t limit) {
  std::vector<Sample> out;
  // At most one member is taken per component, and the loop stops once `limit` is reached. A limit
  // of 0 gives an empty result.
  for (int k : kReadableOrder) {
    if (out.size() >= limit) break;
    if (std::optional<Sample> s = pick_in_component(d.components[size_t(k)], k, 0)) out.push_back(std::move(*s));
  }
  return out;
}

}  // namespace tarnwick::descr
