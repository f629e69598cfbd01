// Compilation of the intermediate form into the byte NFA. Each expression is
// compiled against the state that follows it, so concatenation needs no
// patching. A code-point class becomes a trie of its UTF-8 byte-range
// sequences whose identical suffixes are shared.
#include "regex/nfa.hpp"

#include <map>
#include <tuple>

#include "regex/utf8_sequences.hpp"

namespace tarnwick::regex {
namespace {

// The UTF-8 sequences of a class, merged on common prefixes.
struct Utf8Trie {
  static constexpr std::uint32_t kLeaf = 0xFFFFFFFF;
  struct Edge {
    std::uint8_t lo;
    std::uint8_t hi;
    std::uint32_t child;  // a node index, or kLeaf when the sequence ends here
  };
  std::vector<std::vector<Edge>> nodes{1};

  void insert(const ByteRangeSeq& seq) {
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < seq.length; ++i) {
      bool last = i + 1 == seq.length;
      std::uint32_t next = kLeaf;
      for (const Edge& edge : nodes[node]) {
        if (edge.lo == seq.lo[i] && edge.hi == seq.hi[i] && (edge.child == kLeaf) == last) next = edge.child;
      }
      if (next == kLeaf && !last) {
        next = static_cast<std::uint32_t>(nodes.size());
        nodes.emplace_back();
        nodes[node].push_back({seq.lo[i], seq.hi[i], next});
      } else if (last) {
        nodes[node].push_back({seq.lo[i], seq.hi[i], kLeaf});
      }
      node = next;
    }
  }
};

class Compiler {
 public:
  explicit Compiler(std::size_t size_limit) : size_limit_(size_limit), max_states_(size_limit / sizeof(NfaState)) {}

  Result<Nfa> run(const Expr& expr) {
    nfa_.states.push_back(NfaState{});  // state 0 fails
    NfaState match;
    match.kind = NfaState::Kind::Match;
    std::uint32_t accept = add(match);
    nfa_.start_anchored = compile(expr, accept);
    std::uint32_t any = add(byte_range(0x00, 0xFF, Nfa::kFail));
    nfa_.start_unanchored = split(nfa_.start_anchored, any);
    if (too_big_) return Error{"the compiled pattern exceeds the size limit of " + std::to_string(size_limit_) + " bytes", {}};
    nfa_.states[any].out = nfa_.start_unanchored;
    nfa_.anchored = anchored_at_start(expr);
    return std::move(nfa_);
  }

 private:
  std::uint32_t add(const NfaState& state) {
    if (nfa_.states.size() >= max_states_) {
      too_big_ = true;
      return Nfa::kFail;
    }
    nfa_.states.push_back(state);
    return static_cast<std::uint32_t>(nfa_.states.size() - 1);
  }

  static NfaState byte_range(std::uint8_t lo, std::uint8_t hi, std::uint32_t out) {
    NfaState s;
    s.kind = NfaState::Kind::ByteRange;
    s.lo = lo;
    s.hi = hi;
    s.out = out;
    return s;
  }

  std::uint32_t split(std::uint32_t out, std::uint32_t alt) {
    NfaState s;
    s.kind = NfaState::Kind::Split;
    s.out = out;
    s.alt = alt;
    return add(s);
  }

  std::uint32_t compile(const Expr& e, std::uint32_t next) {
    if (too_big_) return Nfa::kFail;
    switch (e.kind) {
      case Expr::Kind::Empty:
        return next;
      case Expr::Kind::Codepoints:
        return compile_codepoints(e.set, next);
      case Expr::Kind::Bytes:
        return compile_bytes(e.set, next);
      case Expr::Kind::Assertion: {
        NfaState s;
        s.kind = NfaState::Kind::Assertion;
        s.look = e.look;
        s.out = next;
        nfa_.looks |= look_bit(e.look);
        return add(s);
      }
      case Expr::Kind::Repeat:
        return compile_repeat(e, next);
      case Expr::Kind::Concat:
        for (auto it = e.items.rbegin(); it != e.items.rend() && !too_big_; ++it) next = compile(*it, next);
        return next;
      case Expr::Kind::Alternate: {
        std::uint32_t entry = compile(e.items.back(), next);
        for (auto it = e.items.rbegin() + 1; it != e.items.rend() && !too_big_; ++it) {
          entry = split(compile(*it, next), entry);
        }
        return entry;
      }
    }
    return Nfa::kFail;
  }

  std::uint32_t compile_repeat(const Expr& e, std::uint32_t next) {
    const Expr& item = e.items.front();
    std::uint32_t entry = next;
    std::uint32_t copies = e.min;
    if (e.max == Expr::kUnbounded) {
      // x* is a loop; x{n,} is n-1 copies of x followed by x+.
      std::uint32_t loop = split(Nfa::kFail, next);
      std::uint32_t body = compile(item, loop);
      if (too_big_) return Nfa::kFail;
      nfa_.states[loop].out = body;
      entry = e.min == 0 ? loop : body;
      copies = e.min == 0 ? 0 : e.min - 1;
    } else {
      // x{n,m}: the m-n optional copies nest as (x(x)?)?.
      for (std::uint32_t i = e.min; i < e.max && !too_big_; ++i) entry = split(compile(item, entry), next);
    }
    for (std::uint32_t i = 0; i < copies && !too_big_; ++i) entry = compile(item, entry);
    return entry;
  }

  std::uint32_t compile_bytes(const RangeSet& set, std::uint32_t next) {
    const auto& ranges = set.ranges();
    if (ranges.empty()) return Nfa::kFail;
    auto range_state = [&](const ClassRange& r) {
      return add(byte_range(static_cast<std::uint8_t>(r.lo), static_cast<std::uint8_t>(r.hi), next));
    };
    std::uint32_t entry = range_state(ranges.back());
    for (auto it = ranges.rbegin() + 1; it != ranges.rend() && !too_big_; ++it) entry = split(range_state(*it), entry);
    return entry;
  }

  std::uint32_t compile_codepoints(const RangeSet& set, std::uint32_t next) {
    if (set.empty()) return Nfa::kFail;
    if (set.ranges().back().hi < 0x80) return compile_bytes(set, next);
    std::vector<ByteRangeSeq> sequences;
    for (const ClassRange& r : set.ranges()) utf8_sequences(r.lo, r.hi, sequences);
    Utf8Trie trie;
    for (const ByteRangeSeq& seq : sequences) trie.insert(seq);
    range_cache_.clear();
    split_cache_.clear();
    return compile_trie_node(trie, 0, next);
  }

  std::uint32_t compile_trie_node(const Utf8Trie& trie, std::uint32_t node, std::uint32_t next) {
    const auto& edges = trie.nodes[node];
    std::uint32_t entry = Nfa::kFail;
    for (auto it = edges.rbegin(); it != edges.rend() && !too_big_; ++it) {
      std::uint32_t target = it->child == Utf8Trie::kLeaf ? next : compile_trie_node(trie, it->child, next);
      std::uint32_t state = cached_range(it->lo, it->hi, target);
      entry = entry == Nfa::kFail ? state : cached_split(state, entry);
    }
    return entry;
  }

  std::uint32_t cached_range(std::uint8_t lo, std::uint8_t hi, std::uint32_t out) {
    auto [it, inserted] = range_cache_.try_emplace(std::tuple{lo, hi, out}, Nfa::kFail);
    if (inserted) it->second = add(byte_range(lo, hi, out));
    return it->second;
  }

  std::uint32_t cached_split(std::uint32_t out, std::uint32_t alt) {
    auto [it, inserted] = split_cache_.try_emplace(std::pair{out, alt}, Nfa::kFail);
    if (inserted) it->second = split(out, alt);
    return it->second;
  }

  Nfa nfa_;
  std::size_t size_limit_;
  std::size_t max_states_;
  bool too_big_ = false;
  std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint32_t>, std::uint32_t> range_cache_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> split_cache_;
};

}  // namespace

Result<Nfa> compile_nfa(const Expr& expr, std::size_t size_limit) { return Compiler(size_limit).run(expr); }

Nfa with_ascii_word_boundaries(Nfa nfa) {
  nfa.looks = 0;
  for (NfaState& s : nfa.states) {
    if (s.kind != NfaState::Kind::Assertion) continue;
    if (s.look == Look::WordUnicode) s.look = Look::WordAscii;
    if (s.look == Look::NotWordUnicode) s.look = Look::NotWordAscii;
    nfa.looks |= look_bit(s.look);
  }
  return nfa;
}

}  // namespace tarnwick::regex
