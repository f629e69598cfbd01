// Compilation of the intermediate form into the byte NFA. Each expression is
// compiled against the state that follows it, so concatenation needs no
// patching. A code-point class becomes its UTF-8 trie, one state per trie node.
#include "regex/nfa.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <unordered_map>

#include "regex/utf8_trie.hpp"

namespace tarnwick::regex {
namespace {

class Compiler {
 public:
  explicit Compiler(std::size_t size_limit) : size_limit_(size_limit) {}

  Result<Nfa> run(const Expr& expr) {
    nfa_.states.push_back(NfaState{});  // state 0 fails
    NfaState match;
    match.kind = NfaState::Kind::Match;
    std::uint32_t accept = add(match);
    nfa_.start_anchored = compile(expr, accept);
    const NfaTransition any_byte[] = {{0x00, 0xFF, Nfa::kFail}};
    std::uint32_t any = add_bytes(any_byte);
    nfa_.start_unanchored = split(nfa_.start_anchored, any);
    if (too_big_) return Error{"the compiled pattern exceeds the size limit of " + std::to_string(size_limit_) + " bytes", {}};
    nfa_.transitions[nfa_.states[any].first].next = nfa_.start_unanchored;
    nfa_.anchored = anchored_at_start(expr);
    return std::move(nfa_);
  }

 private:
  std::uint32_t add(const NfaState& state) {
    std::size_t bytes = (nfa_.states.size() + 1) * sizeof(NfaState) + nfa_.transitions.size() * sizeof(NfaTransition);
    if (too_big_ || bytes > size_limit_) {
      too_big_ = true;
      return Nfa::kFail;
    }
    nfa_.states.push_back(state);
    return static_cast<std::uint32_t>(nfa_.states.size() - 1);
  }

  std::uint32_t add_bytes(std::span<const NfaTransition> transitions) {
    if (too_big_) return Nfa::kFail;
    NfaState s;
    s.kind = NfaState::Kind::Bytes;
    s.first = static_cast<std::uint32_t>(nfa_.transitions.size());
    nfa_.transitions.insert(nfa_.transitions.end(), transitions.begin(), transitions.end());
    s.last = static_cast<std::uint32_t>(nfa_.transitions.size());
    return add(s);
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
    if (set.empty()) return Nfa::kFail;
    std::vector<NfaTransition> transitions;
    for (const ClassRange& r : set.ranges()) {
      transitions.push_back({static_cast<std::uint8_t>(r.lo), static_cast<std::uint8_t>(r.hi), next});
    }
    return add_bytes(transitions);
  }

  std::uint32_t compile_codepoints(const RangeSet& set, std::uint32_t next) {
    if (set.empty()) return Nfa::kFail;
    if (set.ranges().back().hi < 0x80) return compile_bytes(set, next);
    auto found = tries_.find(&set);
    if (found == tries_.end()) found = tries_.try_emplace(&set, utf8_trie_of(set)).first;
    const Utf8Trie& trie = *found->second;
    // Children come before their parents, so one pass in node order finds
    // every child's state made; the root, last, is the entry. The edges of a
    // node ascend, so its transitions come out sorted.
    node_states_.resize(trie.node_count());
    for (std::size_t node = 0; node < trie.node_count() && !too_big_; ++node) {
      pending_.clear();
      for (const Utf8Trie::Edge& edge : trie.edges_of(node)) {
        pending_.push_back({edge.lo, edge.hi, edge.child == Utf8Trie::kLeaf ? next : node_states_[edge.child]});
      }
      node_states_[node] = add_bytes(pending_);
    }
    return too_big_ ? Nfa::kFail : node_states_.back();
  }

  Nfa nfa_;
  std::size_t size_limit_;
  bool too_big_ = false;
  std::unordered_map<const RangeSet*, std::shared_ptr<const Utf8Trie>> tries_;  // the copies of x{n} share one
  std::vector<std::uint32_t> node_states_;  // trie node -> its state, for the class being emitted
  std::vector<NfaTransition> pending_;
};

}  // namespace

Result<Nfa> compile_nfa(const Expr& expr, std::size_t size_limit) { return Compiler(size_limit).run(expr); }

std::uint32_t Nfa::step(const NfaState& s, std::uint8_t byte) const {
  std::span<const NfaTransition> ts = transitions_of(s);
  auto it = std::upper_bound(ts.begin(), ts.end(), byte, [](std::uint8_t b, const NfaTransition& t) { return b < t.lo; });
  if (it == ts.begin() || std::prev(it)->hi < byte) return kFail;
  return std::prev(it)->next;
}

}  // namespace tarnwick::regex
