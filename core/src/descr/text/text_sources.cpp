// Building text automata: universes and length bounds from byte tables the
// system writes itself, literals, and patterns converted breadth-first from
// the engine's anchored DFA.
#include "descr/text/text_sources.hpp"

#include <map>
#include <string>
#include <tuple>

#include "regex/dfa.hpp"

namespace tarnwick::descr {
namespace {

// An automaton over the 256 single-byte classes, filled by the caller.
TextAutomaton byte_table(uint32_t states) {
  // Each byte is its own class, numbered 0 to 255. All transitions start at state 0 and no state
  // accepts until the caller fills the table.
  TextAutomaton a;
  for (int b = 0; b < 256; ++b) a.byte_class[b] = static_cast<uint16_t>(b);
  a.class_count = 256;
  a.transitions.assign(size_t(states) * 256, 0);
  a.accepting.assign(states, 0);
  return a;
}

void set_range(TextAutomaton& a, uint32_t from, int lo, int hi, uint32_t to) {
  // The range includes both `lo` and `hi`.
  for (int b = lo; b <= hi; ++b) a.transitions[size_t(from) * 256 + b] = to;
}

// The UTF-8 automaton before reduction: state 0 is the code point boundary.
TextAutomaton utf8_table(bool surrogates) {
  // The states get ids 0 to 8, and `Count` is the table size. `Dead` is absorbing.
  enum : uint32_t { Start, Cont1, Cont2, Cont3, AfterE0, AfterED, AfterF0, AfterF4, Dead, Count };
  TextAutomaton a = byte_table(Count);
  // Every transition first goes to `Dead`, then the valid ranges overwrite it. Later calls
  // override earlier ones, and lead bytes never set below stay dead.
  for (uint32_t s = 0; s < Count; ++s) set_range(a, s, 0, 255, Dead);
  set_range(a, Start, 0x00, 0x7F, Start);
  set_range(a, Start, 0xC2, 0xDF, Cont1);
  set_range(a, Start, 0xE0, 0xE0, AfterE0);
  set_range(a, Start, 0xE1, 0xEF, Cont2);  // 0xED included: surrogates are valid str content
  // When surrogates are excluded, this call overrides the range set on the line above: 0xED then
  // allows only 0x80..0x9F as its next byte.
  if (!surrogates) set_range(a, Start, 0xED, 0xED, AfterED);
  set_range(a, AfterED, 0x80, 0x9F, Cont1);
  set_range(a, Start, 0xF0, 0xF0, AfterF0);
  set_range(a, Start, 0xF1, 0xF3, Cont3);
  set_range(a, Start, 0xF4, 0xF4, AfterF4);
  set_range(a, Cont1, 0x80, 0xBF, Start);
  set_range(a, Cont2, 0x80, 0xBF, Cont1);
  set_range(a, Cont3, 0x80, 0xBF, Cont2);
  set_range(a, AfterE0, 0xA0, 0xBF, Cont1);
  set_range(a, AfterF0, 0x90, 0xBF, Cont2);
  set_range(a, AfterF4, 0x80, 0x8F, Cont2);
  // Only `Start` accepts, so a text must end on a character boundary. The empty text is accepted.
  a.accepting[Start] = 1;
  return a;
}

TextRef make_universe(TextKind kind) {
  if (kind == TextKind::Str) return reduce(utf8_table(true));
  // One accepting state that loops on every byte accepts every byte string.
  TextAutomaton a = byte_table(1);
  a.accepting[0] = 1;
  return reduce(std::move(a));
}

}  // namespace

const TextRef& text_universe(TextKind kind) {
  // Function-local statics are built once, on first use, and their initialisation is thread-safe.
  static const TextRef str = make_universe(TextKind::Str);
  static const TextRef bytes = make_universe(TextKind::Bytes);
  return kind == TextKind::Str ? str : bytes;
}

const TextRef& encodable_text_universe() {
  static const TextRef encodable = reduce(utf8_table(false));
  return encodable;
}

TextRef literal_automaton(std::string_view bytes) {
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  // States 0 to n follow the literal, state n accepts and state n + 1 is dead. For "ab": 0 goes to
  // 1 on 'a', 1 goes to 2 on 'b', 2 accepts and 3 is dead.
  TextAutomaton a = byte_table(n + 2);
  const uint32_t dead = n + 1;
  for (uint32_t s = 0; s <= dead; ++s) set_range(a, s, 0, 255, dead);
  for (uint32_t i = 0; i < n; ++i) a.transitions[size_t(i) * 256 + static_cast<unsigned char>(bytes[i])] = i + 1;
  a.accepting[n] = 1;
  return reduce(std::move(a));
}

namespace {

// Texts whose character count lies in [at_least, at_most]: a state is
// (count, position inside a character); reaching the universe's start
// completes one character. Without at_most, counts saturate at at_least;
// with it, counts past at_most lead to the dead state.
std::optional<TextRef> count_characters(TextKind kind, uint64_t at_least, std::optional<uint64_t> at_most) {
  const TextAutomaton& unit = *text_universe(kind);
  const uint64_t top = at_most ? *at_most : at_least;
  // The size check runs before any allocation. The first test keeps the product small, so (top +
  // 1) universe copies plus a dead state must fit under the cap.
  if (top >= kPatternStateCap || (top + 1) * unit.state_count() + 1 > kPatternStateCap) return std::nullopt;
  const uint32_t per = unit.state_count();
  // State count * per + u stands for "count characters done, at universe state u". The dead state
  // comes last.
  const uint32_t dead = static_cast<uint32_t>((top + 1) * per);
  TextAutomaton a;
  a.byte_class = unit.byte_class;
  a.class_count = unit.class_count;
  a.transitions.assign(size_t(dead + 1) * a.class_count, dead);
  a.accepting.assign(dead + 1, 0);
  for (uint64_t count = 0; count <= top; ++count) {
    for (uint32_t u = 0; u < per; ++u) {
      const uint32_t state = static_cast<uint32_t>(count * per + u);
      // A state accepts only on a character boundary and only once the count has reached
      // `at_least`.
      a.accepting[state] = (u == 0 && count >= at_least) ? 1 : 0;
      for (uint32_t c = 0; c < a.class_count; ++c) {
        const uint32_t v = unit.next(u, c);
        // Reaching universe state 0, the start after reduction, completes one character.
        uint64_t next_count = count + (v == 0 ? 1 : 0);
        // Without an upper bound, all counts of at least `at_least` behave alike and are merged.
        // With at_least = 2, a third character keeps the count at 2, which still accepts.
        if (!at_most && next_count > top) next_count = top;
        a.transitions[size_t(state) * a.class_count + c] =
            next_count > top ? dead : static_cast<uint32_t>(next_count * per + v);
      }
    }
  }
  return reduce(std::move(a));
}

std::optional<TextRef> convert_pattern(std::string_view pattern, TextKind kind) {
  regex::Options options;
  // Unicode mode is used for str only.
  options.unicode = kind == TextKind::Str;
  auto built = regex::build_dfa(pattern, options);
  if (!built) return std::nullopt;
  const regex::Dfa& dfa = built.value();
  TextAutomaton a;
  for (int b = 0; b < 256; ++b) a.byte_class[b] = dfa.byte_class[b];
  a.class_count = dfa.class_count;
  std::vector<int64_t> id(dfa.state_count(), -1);
  // Breadth-first renumbering from the start gives the start id 0 and keeps only reachable states.
  std::vector<uint32_t> order{dfa.start};
  id[dfa.start] = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t s = order[i];
    // A state accepts when its end-of-input transition leads to a match state, which keeps the
    // match anchored at the last byte.
    a.accepting.push_back(dfa.is_match(dfa.next(s, dfa.eoi_class())) ? 1 : 0);
    for (uint32_t c = 0; c < dfa.class_count; ++c) {
      const uint32_t t = dfa.next(s, c);
      if (id[t] < 0) {
        // Reaching the pattern state cap makes the whole conversion fail.
        if (order.size() >= kPatternStateCap) return std::nullopt;
        id[t] = static_cast<int64_t>(order.size());
        order.push_back(t);
      }
      a.transitions.push_back(static_cast<uint32_t>(id[t]));
    }
  }
  return reduce(std::move(a));
}


// A small per-thread cache of immutable automata, emptied when full.
template <typename Key>
class AutomatonCache {
 public:
  const std::optional<TextRef>* find(const Key& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  std::optional<TextRef> insert(const Key& key, std::optional<TextRef> value) {
    // Reaching the capacity of 64 entries empties the entire cache.
    if (entries_.size() >= kEntries) entries_.clear();
    entries_.emplace(key, value);
    return value;
  }

 private:
  static constexpr size_t kEntries = 64;
  std::map<Key, std::optional<TextRef>> entries_;
};

// Failures are cached too, so a bound past the cap or a bad pattern is not rebuilt each time it is
// asked.
thread_local AutomatonCache<std::tuple<TextKind, uint64_t, std::optional<uint64_t>>> length_cache;
thread_local AutomatonCache<std::pair<std::string, TextKind>> pattern_cache;

}  // namespace

std::optional<TextRef> length_automaton(TextKind kind, uint64_t at_least, std::optional<uint64_t> at_most) {
  const auto key = std::make_tuple(kind, at_least, at_most);
  if (const std::optional<TextRef>* cached = length_cache.find(key)) return *cached;
  return length_cache.insert(key, count_characters(kind, at_least, at_most));
}

std::optional<TextRef> pattern_automaton(std::string_view pattern, TextKind kind) {
  // The key holds its own copy of the pattern, because the view may not outlive the cache entry.
  auto key = std::make_pair(std::string(pattern), kind);
  if (const std::optional<TextRef>* cached = pattern_cache.find(key)) return *cached;
  return pattern_cache.insert(key, convert_pattern(pattern, kind));
}

}  // namespace tarnwick::descr
