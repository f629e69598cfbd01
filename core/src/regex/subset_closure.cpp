// Deciding assertions from the look-behind and look-ahead facts, and the
// closure that keeps the undecided ones waiting.
#include "regex/subset_closure.hpp"

#include <algorithm>

namespace tarnwick::regex {
namespace {

enum class Truth : std::uint8_t { False, True, Unknown };

Truth truth(bool value) { return value ? Truth::True : Truth::False; }

// Look-behind assertions are decided from flags alone; look-ahead ones stay Unknown until ahead is
// known. A word boundary holds when the word status before and after differ: kPrevWordAscii with
// ahead == kAheadEnd makes WordAscii true and NotWordAscii false.
Truth evaluate(Look look, std::uint32_t flags, std::uint8_t ahead) {
  bool known = ahead != kAheadUnknown;
  switch (look) {
    case Look::TextStart:
      return truth(flags & kAtStart);
    case Look::LineStart:
      return truth(flags & kLineStart);
    case Look::TextEnd:
      return known ? truth(ahead & kAheadEnd) : Truth::Unknown;
    case Look::LineEnd:
      return known ? truth(ahead & (kAheadEnd | kAheadNewline)) : Truth::Unknown;
    case Look::WordAscii:
      return known ? truth(((flags & kPrevWordAscii) != 0) != ((ahead & kAheadWordAscii) != 0)) : Truth::Unknown;
    case Look::NotWordAscii:
      return known ? truth(((flags & kPrevWordAscii) != 0) == ((ahead & kAheadWordAscii) != 0)) : Truth::Unknown;
    case Look::WordUnicode:
      return known ? truth(((flags & kPrevWordUnicode) != 0) != ((ahead & kAheadWordUnicode) != 0))
                   : Truth::Unknown;
    case Look::NotWordUnicode:
      return known ? truth(((flags & kPrevWordUnicode) != 0) == ((ahead & kAheadWordUnicode) != 0))
                   : Truth::Unknown;
  }
  // Reached only for a look value outside the cases above.
  return Truth::False;
}

}  // namespace

// Collects only the facts that some assertion of the NFA reads; both forms of each word boundary
// share one flag.
std::uint32_t look_behind_in_use(const Nfa& nfa) {
  std::uint32_t flags = 0;
  if (nfa.uses(Look::TextStart)) flags |= kAtStart;
  if (nfa.uses(Look::LineStart)) flags |= kLineStart;
  if (nfa.uses(Look::WordAscii) || nfa.uses(Look::NotWordAscii)) flags |= kPrevWordAscii;
  if (nfa.uses(Look::WordUnicode) || nfa.uses(Look::NotWordUnicode)) flags |= kPrevWordUnicode;
  return flags;
}

// Every look except the two start assertions needs the next symbol.
bool looks_ahead(const Nfa& nfa) {
  return (nfa.looks & ~(look_bit(Look::TextStart) | look_bit(Look::LineStart))) != 0;
}

void SubsetClosure::run(std::span<const std::uint32_t> seeds, std::uint32_t flags, std::uint8_t ahead,
                        std::vector<std::uint32_t>& out, bool& matched) {
  // A mark equal to the current stamp means visited in this run, so starting a run needs only a
  // new stamp. After a wrap to 0, old marks could equal new stamps, which is why they are filled
  // with 0.
  if (++stamp_ == 0) {  // the stamps wrapped: forget every mark
    std::fill(mark_.begin(), mark_.end(), 0);
    stamp_ = 1;
  }
  out.clear();
  matched = false;
  stack_.assign(seeds.begin(), seeds.end());
  while (!stack_.empty()) {
    std::uint32_t id = stack_.back();
    stack_.pop_back();
    // Counts every pop, including repeats of states already visited.
    ++work_;
    if (mark_[id] == stamp_) continue;
    mark_[id] = stamp_;
    const NfaState& s = nfa_.states[id];
    switch (s.kind) {
      case NfaState::Kind::Bytes:
        out.push_back(id);
        break;
      case NfaState::Kind::Split:
        stack_.push_back(s.alt);
        // Pushed last so that out is popped before alt.
        stack_.push_back(s.out);
        break;
      case NfaState::Kind::Assertion: {
        Truth t = evaluate(s.look, flags, ahead);
        if (t == Truth::True) stack_.push_back(s.out);
        // An undecided assertion stays in the closure as its own id, to be resumed once a
        // transition knows the next symbol; a false one pushes nothing.
        if (t == Truth::Unknown) out.push_back(id);
        break;
      }
      case NfaState::Kind::Match:
        matched = true;
        out.push_back(id);
        break;
      case NfaState::Kind::Fail:
        break;
    }
  }
}

}  // namespace tarnwick::regex
