// State-set simulation of the byte NFA with sparse sets.
#include "regex/pike_vm.hpp"

#include <new>
#include <vector>

namespace tarnwick::regex {
namespace {

// A set of NFA state ids below the capacity with constant-time insert, membership test and clear.
// dense_ holds the members in insertion order, and sparse_[v] gives v's slot in dense_, trusted
// only when that slot is below size_ and holds v.
class SparseSet {
 public:
  void reset(std::size_t capacity) {
    if (sparse_.size() < capacity) {  // dense_ first: sparse_ grows only once both fit
      dense_.resize(capacity);
      sparse_.resize(capacity);
    }
    size_ = 0;
  }
  void clear() { size_ = 0; }
  // Stale sparse_ entries do no harm. After clear(), insert(5) may read sparse_[5] == 3, but 3 is
  // not below size_ 0, so 5 is added at slot 0. Returns false for a value already present.
  bool insert(std::uint32_t value) {
    std::uint32_t i = sparse_[value];
    if (i < size_ && dense_[i] == value) return false;
    sparse_[value] = static_cast<std::uint32_t>(size_);
    dense_[size_++] = value;
    return true;
  }
  std::size_t size() const { return size_; }
  std::uint32_t operator[](std::size_t i) const { return dense_[i]; }

 private:
  std::vector<std::uint32_t> sparse_;
  std::vector<std::uint32_t> dense_;
  std::size_t size_ = 0;
};

struct Scratch {
  SparseSet current;
  SparseSet next;
  std::vector<std::uint32_t> stack;
};

// Adds the epsilon closure of `start` at `pos` to `set`; true when it reaches Match.
bool add_closure(const Nfa& nfa, std::string_view text, std::size_t pos, std::uint32_t start, SparseSet& set,
                 std::vector<std::uint32_t>& stack) {
  bool matched = false;
  stack.clear();
  stack.push_back(start);
  while (!stack.empty()) {
    std::uint32_t id = stack.back();
    stack.pop_back();
    // Each state enters the set once per position, so a closure walks each state's edges at most
    // once and cycles of epsilon edges end.
    if (!set.insert(id)) continue;
    const NfaState& s = nfa.states[id];
    switch (s.kind) {
      case NfaState::Kind::Split:
        stack.push_back(s.alt);
        stack.push_back(s.out);
        break;
      case NfaState::Kind::Assertion:
        if (look_holds(s.look, text, pos)) stack.push_back(s.out);
        break;
      case NfaState::Kind::Match:
        matched = true;
        break;
      default:
        break;
    }
  }
  return matched;
}

}  // namespace

std::optional<bool> pike_vm_matches(const Nfa& nfa, std::string_view text) noexcept {
  // Kept per thread and reused across calls; reset() grows the sets only when an NFA is larger
  // than any this thread has seen.
  thread_local Scratch scratch;
  std::size_t n = nfa.states.size();
  try {
    scratch.current.reset(n);
    scratch.next.reset(n);
    scratch.stack.reserve(2 * n + 1);  // a closure pushes at most once per edge
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  SparseSet* current = &scratch.current;
  SparseSet* next = &scratch.next;
  std::uint32_t start = nfa.anchored ? nfa.start_anchored : nfa.start_unanchored;
  if (add_closure(nfa, text, 0, start, *current, scratch.stack)) return true;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    // No state is alive, so no later byte can bring one back.
    if (current->size() == 0) return false;
    auto byte = static_cast<std::uint8_t>(text[pos]);
    next->clear();
    for (std::size_t i = 0; i < current->size(); ++i) {
      const NfaState& s = nfa.states[(*current)[i]];
      if (s.kind != NfaState::Kind::Bytes) continue;
      std::uint32_t target = nfa.step(s, byte);
      // The target's closure is taken at pos + 1, the position after the byte, so assertions there
      // see the right neighbours.
      if (target != Nfa::kFail && add_closure(nfa, text, pos + 1, target, *next, scratch.stack)) return true;
    }
    // Swapping the pointers, not the sets, makes the new set current without copying.
    std::swap(current, next);
  }
  return false;
}

}  // namespace tarnwick::regex
