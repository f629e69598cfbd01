// Subset construction over byte classes. A DFA state is keyed by what the
// last byte said about the assertions that look behind (start of text, start
// of line, word byte), whether the previous position ended a match, and the
// sorted NFA states reached: byte consumers, the match state, and assertions
// that must wait for the next byte. A transition first settles the waiting
// assertions with the next byte (or end of input) known, then consumes it.
#include "regex/determinize.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>

#include "regex/byte_classes.hpp"
#include "regex/subset_closure.hpp"

namespace tarnwick::regex {
namespace {

class Determinizer {
 public:
  Determinizer(const Nfa& nfa, std::size_t size_limit)
      : nfa_(nfa),
        classes_(ByteClasses::of(nfa)),
        stride_(classes_.count + 1u),
        limit_(size_limit),
        flag_mask_(look_behind_in_use(nfa)),
        closure_(nfa) {
    bool ahead = looks_ahead(nfa);
    for (std::uint32_t c = 0; c < classes_.count; ++c) {
      std::uint8_t b = classes_.representative[c];
      ahead_of_class_[c] = !ahead ? 0 : b == '\n' ? kAheadNewline : is_word_byte(b) ? kAheadWordAscii : 0;
    }
    eoi_ahead_ = ahead ? kAheadEnd : 0;
  }

  Result<Dfa> run(bool anchored) {
    if (nfa_.uses(Look::WordUnicode) || nfa_.uses(Look::NotWordUnicode)) {
      return Error{"a Unicode word boundary cannot be expressed by the automaton; (?-u:\\b) is the ASCII form", {}};
    }
    dfa_.byte_class = classes_.map;
    dfa_.class_count = classes_.count;
    std::vector<std::uint32_t> start{anchored ? nfa_.start_anchored : nfa_.start_unanchored};
    if (!intern(make_key(0, {})) || !intern(make_key(kAtStart | kLineStart, start), &dfa_.start)) return too_big();
    for (std::uint32_t id = 0; id < keys_.size(); ++id) {
      if (!expand(id)) return too_big();
    }
    return std::move(dfa_);
  }

 private:
  Error too_big() const {
    return Error{"the automaton exceeds the size limit of " + std::to_string(limit_) + " bytes", {}};
  }

  // The key of the state reached at a position with look-behind `flags`
  // from the NFA states `seeds`.
  std::vector<std::uint32_t> make_key(std::uint32_t flags, const std::vector<std::uint32_t>& seeds) {
    bool unused;
    closure_.run(seeds, flags & flag_mask_, kAheadUnknown, members_, unused);
    std::sort(members_.begin(), members_.end());
    std::vector<std::uint32_t> key;
    key.reserve(members_.size() + 1);
    key.push_back(members_.empty() ? 0 : flags & flag_mask_);
    key.insert(key.end(), members_.begin(), members_.end());
    return key;
  }

  bool intern(std::vector<std::uint32_t> key, std::uint32_t* id_out = nullptr) {
    auto next_id = static_cast<std::uint32_t>(keys_.size());
    auto [it, inserted] = ids_.try_emplace(std::move(key), next_id);
    if (id_out) *id_out = it->second;
    if (!inserted) return true;
    table_bytes_ += stride_ * sizeof(std::uint32_t) + 1;
    key_bytes_ += it->first.size() * sizeof(std::uint32_t) + kKeyOverhead;
    if (table_bytes_ > limit_ || key_bytes_ > construction_limit()) return false;
    keys_.push_back(&it->first);
    dfa_.match.push_back((it->first.front() & kMatchFlag) ? 1 : 0);
    dfa_.transitions.resize(dfa_.transitions.size() + stride_, Dfa::kDead);
    return true;
  }

  std::size_t construction_limit() const { return limit_ * kConstructionFactor; }

  bool expand(std::uint32_t id) {
    if (closure_.work() > construction_limit()) return false;
    const std::vector<std::uint32_t>& key = *keys_[id];
    std::uint32_t flags = key.front() & ~kMatchFlag;
    std::vector<std::uint32_t> members(key.begin() + 1, key.end());
    // Settle the waiting assertions for each kind of next symbol in use.
    std::array<bool, kAheadKinds> matched{};
    std::array<bool, kAheadKinds> done{};
    for (std::uint32_t c = 0; c < classes_.count; ++c) buckets_[c].clear();
    auto settle = [&](std::uint8_t ahead) {
      if (done[ahead]) return;
      done[ahead] = true;
      closure_.run(members, flags, ahead, settled_, matched[ahead]);
      for (std::uint32_t nid : settled_) {
        const NfaState& s = nfa_.states[nid];
        if (s.kind != NfaState::Kind::Bytes) continue;
        for (const NfaTransition& t : nfa_.transitions_of(s)) {
          for (std::uint32_t c = classes_.map[t.lo]; c <= classes_.map[t.hi]; ++c) {
            if (ahead_of_class_[c] == ahead) buckets_[c].push_back(t.next);
          }
        }
      }
    };
    for (std::uint32_t c = 0; c < classes_.count; ++c) settle(ahead_of_class_[c]);
    settle(eoi_ahead_);
    std::size_t row = static_cast<std::size_t>(id) * stride_;
    // Classes with the same successors and the same look-behind facts lead to
    // the same state; compute each such transition once.
    same_row_.clear();
    for (std::uint32_t c = 0; c < classes_.count; ++c) {
      std::uint8_t b = classes_.representative[c];
      std::uint32_t next_flags = ((b == '\n' ? kLineStart : 0) | (is_word_byte(b) ? kPrevWordAscii : 0)) & flag_mask_;
      if (matched[ahead_of_class_[c]]) next_flags |= kMatchFlag;
      std::vector<std::uint32_t>& seeds = buckets_[c];
      seeds.push_back(next_flags);  // part of the lookup key only
      auto [it, fresh] = same_row_.try_emplace(seeds, 0);
      seeds.pop_back();
      if (fresh) {
        std::vector<std::uint32_t> next = make_key(next_flags & ~kMatchFlag, seeds);
        if (next_flags & kMatchFlag) next.front() |= kMatchFlag;
        if (!intern(std::move(next), &it->second)) return false;
      }
      dfa_.transitions[row + c] = it->second;
    }
    std::uint32_t at_end = Dfa::kDead;
    if (matched[eoi_ahead_] && !intern(std::vector<std::uint32_t>{kMatchFlag}, &at_end)) return false;
    dfa_.transitions[row + classes_.count] = at_end;
    return true;
  }

  // The size limit bounds the automaton (its transitions and match flags).
  // Construction also keeps each state's set of NFA states and computes
  // closures, which cost memory and time beyond the automaton; both are
  // bounded in proportion to the size limit: the bytes of the sets, and the
  // NFA states visited by closures.
  static constexpr std::size_t kConstructionFactor = 4;
  static constexpr std::size_t kKeyOverhead = 64;  // hash node and vector header

  const Nfa& nfa_;
  ByteClasses classes_;
  std::uint32_t stride_;
  std::size_t limit_;
  std::size_t table_bytes_ = 0;
  std::size_t key_bytes_ = 0;
  std::uint32_t flag_mask_;
  SubsetClosure closure_;
  std::array<std::uint8_t, 256> ahead_of_class_{};
  std::uint8_t eoi_ahead_ = 0;
  std::unordered_map<std::vector<std::uint32_t>, std::uint32_t, StateKeyHash> ids_;
  std::vector<const std::vector<std::uint32_t>*> keys_;
  Dfa dfa_;
  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> settled_;
  std::array<std::vector<std::uint32_t>, 256> buckets_;
  std::unordered_map<std::vector<std::uint32_t>, std::uint32_t, StateKeyHash> same_row_;
};

}  // namespace

Result<Dfa> determinize(const Nfa& nfa, bool anchored, std::size_t size_limit) {
  return Determinizer(nfa, size_limit).run(anchored);
}

}  // namespace tarnwick::regex
