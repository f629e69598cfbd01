// The matching loops of the lazy DFA and the construction of its transitions.
// Slot values below kFirstRow are special; every other value is the address
// of a row. A row has one slot per column, then the end-of-input slot, then
// one slot holding the index of the state's description (never read by the
// matching loops).
#include "regex/lazy_dfa.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <span>
#include <unordered_map>
#include <vector>

#include "regex/byte_classes.hpp"
#include "regex/subset_closure.hpp"
#include "regex/unicode/properties.hpp"
#include "regex/utf8.hpp"

namespace tarnwick::regex {
namespace {

constexpr std::uintptr_t kUnknown = 0;
constexpr std::uintptr_t kMatch = 1;
constexpr std::uintptr_t kDead = 2;
constexpr std::uintptr_t kGaveUp = 3;  // returned, never stored
constexpr std::uintptr_t kFirstRow = 4;

// Columns per byte class when Unicode word boundaries are in use: bit 0 says
// the code point starting at the byte is a word character, bit 1 that the
// code point ending with it is one.
constexpr std::uint32_t kWordFacts = 4;
constexpr std::uint32_t kStartsWord = 1;
constexpr std::uint32_t kEndsWord = 2;

// Patterns with at most this many byte classes (and no Unicode word
// boundaries) also get a column per pair of classes: a step over two bytes,
// which halves the chain of dependent loads that bounds the matching loop.
constexpr std::uint32_t kMostClassesForPairs = 16;

}  // namespace

class LazyDfa::Builder {
 public:
  Builder(const Nfa& nfa, bool anchored, std::size_t cache_limit, const ByteClasses& classes, bool unicode_words)
      : nfa_(nfa),
        classes_(classes),
        facts_per_class_(unicode_words ? kWordFacts : 1),
        eoi_column_(classes.count * facts_per_class_),
        info_column_(eoi_column_ + 1),
        pair_classes_(!unicode_words && classes.count <= kMostClassesForPairs ? classes.count : 0),
        row_size_(info_column_ + 1 + pair_classes_ * pair_classes_),
        limit_(cache_limit),
        flag_mask_(look_behind_in_use(nfa)),
        closure_(nfa) {
    for (std::uint32_t c = 0; c < classes_.count; ++c) {
      std::uint8_t b = classes_.representative[c];
      ahead_of_class_[c] = static_cast<std::uint8_t>((b == '\n' ? kAheadNewline : 0) |
                                                     (is_word_byte(b) ? kAheadWordAscii : 0));
    }
    std::vector<std::uint32_t> seeds{anchored ? nfa.start_anchored : nfa.start_unanchored};
    start_ = reinterpret_cast<const Slot*>(state_of(kAtStart | kLineStart, seeds, true));
  }

  const Slot* start() const { return start_; }
  std::uint32_t eoi_column() const { return eoi_column_; }
  // The column of the pair of classes (first, second), or 0 when the pattern
  // has no pair columns.
  std::uint32_t pair_column(std::uint32_t first, std::uint32_t second) const {
    return pair_classes_ == 0 ? 0 : first_pair_column() + first * pair_classes_ + second;
  }

  // The successor of `row` in `column`: cached, or computed, cached and
  // published. kGaveUp when it needs a state the cache cannot take.
  std::uintptr_t fill(const Slot* row, std::uint32_t column, std::atomic<bool>& full) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      std::uintptr_t next = column < first_pair_column() ? single(row, column) : pair(row, column);
      if (next == kGaveUp) full.store(true, std::memory_order_relaxed);
      return next;
    } catch (const std::bad_alloc&) {
      return kGaveUp;
    }
  }

 private:
  struct StateInfo {
    std::uint32_t flags;
    std::span<const std::uint32_t> members;  // in the state's key, after the flags
  };

  std::uint32_t first_pair_column() const { return info_column_ + 1; }

  // The successor over one byte class (or the end of input); the lock is held.
  std::uintptr_t single(const Slot* row, std::uint32_t column) {
    std::uintptr_t next = row[column].load(std::memory_order_acquire);
    if (next != kUnknown) return next;
    next = compute(row, column);
    if (next != kGaveUp) const_cast<Slot*>(row)[column].store(next, std::memory_order_release);
    return next;
  }

  // The successor over a pair of classes: two single steps, the first of
  // which may already end the match; the lock is held.
  std::uintptr_t pair(const Slot* row, std::uint32_t column) {
    std::uintptr_t next = row[column].load(std::memory_order_acquire);
    if (next != kUnknown) return next;
    std::uint32_t index = column - first_pair_column();
    next = single(row, index / pair_classes_);
    if (next >= kFirstRow) next = single(reinterpret_cast<const Slot*>(next), index % pair_classes_);
    if (next != kGaveUp) const_cast<Slot*>(row)[column].store(next, std::memory_order_release);
    return next;
  }

  std::uintptr_t compute(const Slot* row, std::uint32_t column) {
    const StateInfo& info = infos_[row[info_column_].load(std::memory_order_relaxed)];
    bool at_end = column == eoi_column_;
    std::uint32_t cls = column / facts_per_class_;
    std::uint32_t facts = column % facts_per_class_;
    std::uint8_t ahead = at_end ? kAheadEnd : ahead_of_class_[cls] | ((facts & kStartsWord) ? kAheadWordUnicode : 0);
    bool matched;
    closure_.run(info.members, info.flags, ahead, settled_, matched);
    if (matched) return kMatch;
    if (at_end) return kDead;
    std::uint8_t byte = classes_.representative[cls];
    seeds_.clear();
    for (std::uint32_t id : settled_) {
      const NfaState& s = nfa_.states[id];
      if (s.kind != NfaState::Kind::Bytes) continue;
      std::uint32_t target = nfa_.step(s, byte);
      if (target != Nfa::kFail) seeds_.push_back(target);
    }
    if (seeds_.empty()) return kDead;
    std::uint32_t flags = (byte == '\n' ? kLineStart : 0) | (is_word_byte(byte) ? kPrevWordAscii : 0) |
                          ((facts & kEndsWord) ? kPrevWordUnicode : 0);
    return state_of(flags, seeds_, false);
  }

  // The row of the state at a position with look-behind `flags`, reached
  // from the NFA states `seeds`: found, or made when there is room.
  std::uintptr_t state_of(std::uint32_t flags, const std::vector<std::uint32_t>& seeds, bool always) {
    bool unused;
    flags &= flag_mask_;
    closure_.run(seeds, flags, kAheadUnknown, members_, unused);
    if (members_.empty() && !always) return kDead;
    std::sort(members_.begin(), members_.end());
    key_.clear();
    key_.push_back(flags);
    key_.insert(key_.end(), members_.begin(), members_.end());
    auto found = rows_.find(key_);
    if (found != rows_.end()) return reinterpret_cast<std::uintptr_t>(found->second);
    std::size_t cost = row_size_ * sizeof(Slot) + key_.size() * sizeof(std::uint32_t) + kKeyOverhead;
    if (bytes_ + cost > limit_ && !always) return kGaveUp;
    infos_.reserve(infos_.size() + 1);
    Slot* fresh = allocate_row();
    auto it = rows_.try_emplace(key_, fresh).first;
    infos_.push_back({flags, std::span<const std::uint32_t>(it->first).subspan(1)});
    fresh[info_column_].store(infos_.size() - 1, std::memory_order_relaxed);
    bytes_ += cost;
    return reinterpret_cast<std::uintptr_t>(fresh);
  }

  // A zeroed row (every slot unknown) that never moves.
  Slot* allocate_row() {
    if (chunk_used_ == chunk_rows_) {
      std::size_t most = std::max<std::size_t>(1, kMaxChunkBytes / (row_size_ * sizeof(Slot)));
      std::size_t rows = std::min(chunks_.empty() ? kFirstChunkRows : chunk_rows_ * 2, most);
      std::unique_ptr<Slot[]> chunk(new Slot[rows * row_size_]());
      chunks_.push_back(std::move(chunk));
      chunk_rows_ = rows;
      chunk_used_ = 0;
    }
    return chunks_.back().get() + (chunk_used_++) * row_size_;
  }

  static constexpr std::size_t kKeyOverhead = 64;  // hash node and vector header
  static constexpr std::size_t kFirstChunkRows = 4;
  static constexpr std::size_t kMaxChunkBytes = 64 * 1024;  // so the last chunk overshoots the limit little

  const Nfa& nfa_;
  ByteClasses classes_;
  std::uint32_t facts_per_class_;
  std::uint32_t eoi_column_;
  std::uint32_t info_column_;   // the index of the state's description in infos_
  std::uint32_t pair_classes_;  // classes per side of the pair columns, or 0
  std::uint32_t row_size_;
  std::size_t limit_;
  std::uint32_t flag_mask_;
  std::array<std::uint8_t, 256> ahead_of_class_{};
  const Slot* start_ = nullptr;

  std::mutex mutex_;  // guards everything below
  SubsetClosure closure_;
  std::unordered_map<std::vector<std::uint32_t>, Slot*, StateKeyHash> rows_;
  std::vector<StateInfo> infos_;
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t chunk_rows_ = 0;
  std::size_t chunk_used_ = 0;
  std::size_t bytes_ = 0;
  std::vector<std::uint32_t> settled_;
  std::vector<std::uint32_t> seeds_;
  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> key_;
};

LazyDfa::LazyDfa(const Nfa& nfa, bool anchored, std::size_t cache_limit) {
  ByteClasses classes = ByteClasses::of(nfa);
  unicode_words_ = nfa.uses(Look::WordUnicode) || nfa.uses(Look::NotWordUnicode);
  std::uint32_t facts = unicode_words_ ? kWordFacts : 1;
  for (unsigned b = 0; b < 256; ++b) offset_[b] = static_cast<std::uint16_t>(classes.map[b] * facts * sizeof(Slot));
  builder_ = std::make_unique<Builder>(nfa, anchored, cache_limit, classes, unicode_words_);
  eoi_column_ = builder_->eoi_column();
  start_ = builder_->start();
  pairs_ = builder_->pair_column(0, 0) != 0;
  for (unsigned b = 0; b < 256 && pairs_; ++b) {
    pair_offset_[b] = static_cast<std::uint16_t>(builder_->pair_column(classes.map[b], 0) * sizeof(Slot));
  }
}

LazyDfa::~LazyDfa() = default;

std::uintptr_t LazyDfa::next(const Slot* row, std::uint32_t column) const noexcept {
  std::uintptr_t next = row[column].load(std::memory_order_acquire);
  return next != kUnknown ? next : builder_->fill(row, column, full_);
}

std::optional<bool> LazyDfa::matches(std::string_view text) const noexcept {
  return unicode_words_ ? matches_code_points(text) : matches_bytes(text);
}

namespace {

// The slot at `offset` bytes into `row`: one load with base and index, the
// only work on the chain from one byte's state to the next.
const LazyDfa::Slot& slot_at(const LazyDfa::Slot* row, std::uint32_t offset) {
  return *reinterpret_cast<const LazyDfa::Slot*>(reinterpret_cast<const char*>(row) + offset);
}

// The answer a special slot value gives: a match, no match, or none.
std::optional<bool> answer_of(std::uintptr_t special) {
  if (special == kGaveUp) return std::nullopt;
  return special == kMatch;
}

}  // namespace

// The slot at `offset` in `row`, filled first when unknown.
std::uintptr_t LazyDfa::follow(const Slot* row, std::uint32_t offset) const noexcept {
  std::uintptr_t to = slot_at(row, offset).load(std::memory_order_acquire);
  return to != kUnknown ? to : builder_->fill(row, offset / sizeof(Slot), full_);
}

std::optional<bool> LazyDfa::matches_bytes(std::string_view text) const noexcept {
  const Slot* row = start_;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* end = p + text.size();
  if (pairs_) {
    for (; end - p >= 2; p += 2) {
      std::uintptr_t to = follow(row, std::uint32_t{pair_offset_[p[0]]} + offset_[p[1]]);
      if (to < kFirstRow) return answer_of(to);
      row = reinterpret_cast<const Slot*>(to);
    }
  }
  for (; p != end; ++p) {
    std::uintptr_t to = follow(row, offset_[*p]);
    if (to < kFirstRow) return answer_of(to);
    row = reinterpret_cast<const Slot*>(to);
  }
  return answer_of(next(row, eoi_column_));
}

// The same loop, with the word facts of the code points around each byte. A
// code point's facts are computed at its first byte: it starts a word
// character there, and ends one at its last byte. Bytes that belong to no
// well-formed code point are neither.
std::optional<bool> LazyDfa::matches_code_points(std::string_view text) const noexcept {
  const Slot* row = start_;
  std::size_t word_end = 0;  // one past the last byte of the word character being read, or 0
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    std::uint32_t facts = 0;
    if (byte < 0x80) {
      facts = is_word_byte(byte) ? kStartsWord | kEndsWord : 0;
    } else {
      if ((byte & 0xC0) != 0x80) {
        utf8::Decoded d = utf8::decode(text, i);
        bool word = d.cp != utf8::kInvalid && unicode::is_word_codepoint(d.cp);
        word_end = word ? i + d.length : 0;
        facts = word ? kStartsWord : 0;
      }
      if (i + 1 == word_end) facts |= kEndsWord;
    }
    std::uint32_t column = offset_[byte] / sizeof(Slot) + facts;
    std::uintptr_t to = row[column].load(std::memory_order_acquire);
    if (to < kFirstRow) {
      if (to == kUnknown) to = builder_->fill(row, column, full_);
      if (to == kMatch) return true;
      if (to == kDead) return false;
      if (to == kGaveUp) return std::nullopt;
    }
    row = reinterpret_cast<const Slot*>(to);
  }
  std::uintptr_t end = next(row, eoi_column_);
  if (end == kGaveUp) return std::nullopt;
  return end == kMatch;
}

}  // namespace tarnwick::regex
