// Reduction (partition refinement), the product construction, complement and
// emptiness of text automata.
//
// Reduction refines the split {accepting, rejecting} until no block splits
// (Hopcroft's scheme), then builds the quotient, numbers its states breadth-first from the start and
// merges byte classes whose columns are identical. Breadth-first numbering of
// a minimal automaton is canonical, so equal languages give equal tables.
#include "descr/text/text_automaton.hpp"

#include <algorithm>
#include <map>
#include <vector>
#include <unordered_map>

namespace tarnwick::descr {
namespace {

// States reachable from 0, in breadth-first order; `order[i]` is the old id.
std::vector<uint32_t> breadth_first(const TextAutomaton& a, const std::vector<uint32_t>& block_of,
                                    const std::vector<uint32_t>& representative) {
  // The list serves as both the breadth-first queue and the result, and it grows while it is read.
  // Entries are block ids, not state ids. Blocks that cannot be reached from the start block never
  // enter it, so the result can be shorter than the block count.
  std::vector<uint32_t> order;
  std::vector<uint8_t> seen(representative.size(), 0);
  order.push_back(block_of[0]);
  seen[block_of[0]] = 1;
  for (size_t i = 0; i < order.size(); ++i) {
    // After refinement, every state of a block leads to the same blocks on each class, so one
    // representative per block is enough to read its row.
    uint32_t state = representative[order[i]];
    // Successors are visited in class order, so the numbering depends only on the quotient's
    // structure and not on the old state ids.
    for (uint32_t c = 0; c < a.class_count; ++c) {
      uint32_t target = block_of[a.next(state, c)];
      if (!seen[target]) {
        seen[target] = 1;
        order.push_back(target);
      }
    }
  }
  return order;
}

// Hopcroft's partition refinement: split blocks by their predecessors on
// each class into a splitter block, queueing the smaller half.
std::vector<uint32_t> refine_blocks(const TextAutomaton& a, uint32_t& block_count) {
  // The result maps each state to its final block id. `block_count` receives the number of blocks.
  const uint32_t n = a.state_count();
  const uint32_t k = a.class_count;
  // Predecessors in CSR form: sources of (class c, target t) at
  // preds[offset[c * n + t] .. offset[c * n + t + 1]).
  std::vector<uint32_t> offset(size_t(k) * n + 1, 0);
  // Counting pass: slot c * n + t + 1 counts the predecessors of t on class c, and the prefix sum
  // below turns the counts into start offsets. Example with n = 2, k = 1 and both states going to
  // 1: the counts are [0, 0, 2] and stay [0, 0, 2] after the sum, so the sources of t = 1 are
  // preds[0..2).
  for (uint32_t s = 0; s < n; ++s)
    for (uint32_t c = 0; c < k; ++c) ++offset[size_t(c) * n + a.next(s, c) + 1];
  for (size_t i = 1; i < offset.size(); ++i) offset[i] += offset[i - 1];
  std::vector<uint32_t> preds(offset.back());
  {
    // `fill` is a moving write cursor per (class, target) range, so each source lands in its own
    // slot, in ascending state order.
    std::vector<uint32_t> fill(offset.begin(), offset.end() - 1);
    for (uint32_t s = 0; s < n; ++s)
      for (uint32_t c = 0; c < k; ++c) preds[fill[size_t(c) * n + a.next(s, c)]++] = s;
  }
  std::vector<std::vector<uint32_t>> blocks(1);
  std::vector<uint32_t> block(n, 0);
  {
    // The rejecting part takes block 0 when it is non-empty. An empty part is skipped so that no
    // block is ever empty. When all states agree on acceptance there is one block, nothing is
    // queued and the loop below never runs.
    std::vector<uint32_t> accepting, rejecting;
    for (uint32_t s = 0; s < n; ++s) (a.accepting[s] ? accepting : rejecting).push_back(s);
    blocks.clear();
    for (auto* part : {&rejecting, &accepting})
      if (!part->empty()) {
        for (uint32_t s : *part) block[s] = static_cast<uint32_t>(blocks.size());
        blocks.push_back(std::move(*part));
      }
  }
  std::vector<uint8_t> queued(blocks.size(), 0);
  std::vector<uint32_t> work;
  if (blocks.size() == 2) {
    // Only the smaller of the two initial blocks needs to serve as a splitter. On a tie, block 0
    // is chosen.
    const uint32_t smaller = blocks[0].size() <= blocks[1].size() ? 0 : 1;
    work.push_back(smaller);
    queued[smaller] = 1;
  }
  // Position of each state inside its block, so a split moves only the
  // marked states (O(|marked|), not O(|block|)).
  std::vector<uint32_t> position(n);
  for (const std::vector<uint32_t>& b : blocks)
    for (uint32_t i = 0; i < b.size(); ++i) position[b[i]] = i;
  // `marked_in[y]` gathers the marked states of block y for the current splitter and class. It is
  // emptied again as soon as y has been handled.
  std::vector<std::vector<uint32_t>> marked_in(blocks.size());
  std::vector<uint8_t> marked(n, 0);
  std::vector<uint32_t> touched, sources;
  while (!work.empty()) {
    const uint32_t splitter = work.back();
    work.pop_back();
    queued[splitter] = 0;
    // The splitter's members are copied because the splits below push onto `blocks`, which may
    // reallocate, and they may shrink the splitter block itself.
    const std::vector<uint32_t> targets = blocks[splitter];
    for (uint32_t c = 0; c < k; ++c) {
      sources.clear();
      for (uint32_t t : targets)
        for (uint32_t i = offset[size_t(c) * n + t]; i < offset[size_t(c) * n + t + 1]; ++i) sources.push_back(preds[i]);
      touched.clear();
      for (uint32_t s : sources) {
        // A source that reaches several splitter states on the same class is marked only once.
        if (marked[s]) continue;
        marked[s] = 1;
        std::vector<uint32_t>& in = marked_in[block[s]];
        if (in.empty()) touched.push_back(block[s]);
        in.push_back(s);
      }
      for (uint32_t y : touched) {
        std::vector<uint32_t> inside = std::move(marked_in[y]);
        marked_in[y].clear();
        // When every state of y is marked, y does not split.
        if (inside.size() == blocks[y].size()) continue;
        // The marked states move to a new block with the next id, and y keeps the unmarked rest.
        const uint32_t fresh = static_cast<uint32_t>(blocks.size());
        std::vector<uint32_t>& rest = blocks[y];
        // `position` finds s in O(1). The last member moves into the slot of s and has its
        // position updated before the pop.
        for (uint32_t s : inside) {  // swap-remove s from y
          const uint32_t at = position[s];
          const uint32_t last = rest.back();
          rest[at] = last;
          position[last] = at;
          rest.pop_back();
        }
        for (uint32_t i = 0; i < inside.size(); ++i) {
          block[inside[i]] = fresh;
          position[inside[i]] = i;
        }
        blocks.push_back(std::move(inside));
        queued.push_back(0);
        marked_in.emplace_back();
        // If y is already waiting, both halves must be processed, so the new block is queued too.
        // Otherwise queueing the smaller half is enough, which is Hopcroft's rule behind the n log
        // n bound.
        if (queued[y]) {
          work.push_back(fresh);
          queued[fresh] = 1;
        } else {
          const uint32_t smaller = blocks[y].size() <= blocks[fresh].size() ? y : fresh;
          work.push_back(smaller);
          queued[smaller] = 1;
        }
      }
      // Only the marks that were set are cleared, which avoids an O(n) reset for each class.
      for (uint32_t s : sources) marked[s] = 0;
    }
  }
  block_count = static_cast<uint32_t>(blocks.size());
  return block;
}

}  // namespace

bool TextAutomaton::accepts(std::string_view bytes) const {
  // The automaton is complete, so every byte has a successor and the walk never leaves the table.
  uint32_t state = 0;
  for (unsigned char b : bytes) state = next(state, byte_class[b]);
  return accepting[state] != 0;
}

TextRef reduce(TextAutomaton a) {
  uint32_t block_count = 0;
  std::vector<uint32_t> block_of = refine_blocks(a, block_count);
  std::vector<uint32_t> representative(block_count, 0);
  // Counting down leaves each block's lowest-numbered state as its representative.
  for (uint32_t s = a.state_count(); s-- > 0;) representative[block_of[s]] = s;
  std::vector<uint32_t> order = breadth_first(a, block_of, representative);
  std::vector<uint32_t> new_id(block_count, 0);
  // Entries for unreachable blocks stay 0 and are never read, because only the successors of
  // reachable states are looked up.
  for (uint32_t i = 0; i < order.size(); ++i) new_id[order[i]] = i;

  // Columns of the quotient per old class; identical columns share a class.
  const uint32_t states = static_cast<uint32_t>(order.size());
  // A column is the list of new successor ids over all new states for one old class. Old classes
  // with identical columns cannot be told apart and therefore share one new class.
  std::map<std::vector<uint32_t>, uint16_t> column_ids;
  std::vector<uint16_t> class_of_old(a.class_count);
  std::vector<std::vector<uint32_t>> columns;
  std::vector<int> old_seen(a.class_count, -1);
  TextAutomaton out;
  // Scanning bytes in order numbers the new classes by their first byte, as the canonical form
  // requires. `old_seen` keeps each old class's new id so its column is built only once.
  for (int b = 0; b < 256; ++b) {
    uint16_t old = a.byte_class[b];
    if (old_seen[old] < 0) {
      std::vector<uint32_t> column(states);
      for (uint32_t i = 0; i < states; ++i) column[i] = new_id[block_of[a.next(representative[order[i]], old)]];
      auto [it, fresh] = column_ids.emplace(column, static_cast<uint16_t>(column_ids.size()));
      if (fresh) columns.push_back(std::move(column));
      old_seen[old] = it->second;
    }
    out.byte_class[b] = static_cast<uint16_t>(old_seen[old]);
  }
  out.class_count = static_cast<uint16_t>(columns.size());
  out.transitions.resize(size_t(states) * out.class_count);
  out.accepting.resize(states);
  // The table is written row by row from the columns: transitions[i * class_count + c] =
  // columns[c][i].
  for (uint32_t i = 0; i < states; ++i) {
    out.accepting[i] = a.accepting[representative[order[i]]];
    for (uint32_t c = 0; c < out.class_count; ++c) out.transitions[size_t(i) * out.class_count + c] = columns[c][i];
  }
  return std::make_shared<const TextAutomaton>(std::move(out));
}

namespace {

std::optional<TextRef> product(const TextAutomaton& a, const TextAutomaton& b, bool either) {
  TextAutomaton out;
  // A joint class is a pair (class in a, class in b) that some byte produces. Joint classes are
  // numbered in first-byte order.
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> joint;
  std::vector<std::pair<uint16_t, uint16_t>> classes;
  for (int byte = 0; byte < 256; ++byte) {
    auto key = std::make_pair(a.byte_class[byte], b.byte_class[byte]);
    auto [it, fresh] = joint.emplace(key, static_cast<uint16_t>(classes.size()));
    if (fresh) classes.push_back(key);
    out.byte_class[byte] = it->second;
  }
  out.class_count = static_cast<uint16_t>(classes.size());
  std::unordered_map<uint64_t, uint32_t> ids;
  // A product state is packed as (sa << 32) | sb, and its index in `pairs` is its new id. The
  // start pair (0, 0) packs to 0 and gets id 0.
  std::vector<uint64_t> pairs{0};
  ids.emplace(0, 0);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const uint32_t sa = static_cast<uint32_t>(pairs[i] >> 32), sb = static_cast<uint32_t>(pairs[i]);
    // `either` gives union acceptance for `join`, otherwise intersection acceptance for `meet`.
    out.accepting.push_back(either ? (a.accepting[sa] | b.accepting[sb]) : (a.accepting[sa] & b.accepting[sb]));
    for (const auto& [ca, cb] : classes) {
      uint64_t key = (uint64_t(a.next(sa, ca)) << 32) | b.next(sb, cb);
      auto [it, fresh] = ids.emplace(key, static_cast<uint32_t>(pairs.size()));
      if (fresh) {
        // The cap is tested only when a new pair is found. Reaching it abandons the whole product,
        // and the memo stores that failure as well.
        if (pairs.size() >= kProductStateCap) return std::nullopt;
        pairs.push_back(key);
      }
      // States are finished in id order and each row is completed before the next one starts, so
      // appending keeps the row stride right.
      out.transitions.push_back(it->second);
    }
  }
  // A product can contain equivalent states, so it is reduced before it is handed out.
  return reduce(std::move(out));
}

// Products and complements are pure functions of immutable automata, so a
// small per-thread memo keyed by the operands' identities answers a repeated
// question (the same relation asked again) without rebuilding. The memo
// holds its operands, so an address is never reused while it is a key.
class OperationMemo {
 public:
  // `op` is 1 for join, 0 for meet and 2 for complement, whose `b` is null. Because the key uses
  // raw addresses, (a, b) and (b, a) are separate entries.
  struct Key {
    const TextAutomaton* a;
    const TextAutomaton* b;
    int op;
    auto operator<=>(const Key&) const = default;
  };
  // The returned pointer points into the map and stays valid only until the next insert, which may
  // clear it.
  const std::optional<TextRef>* find(const Key& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second.result;
  }
  std::optional<TextRef> insert(const Key& key, TextRef a, TextRef b, std::optional<TextRef> result) {
    // A full memo is emptied completely, and its operands are released with it.
    if (entries_.size() >= kEntries) entries_.clear();
    entries_.emplace(key, Entry{std::move(a), std::move(b), result});
    return result;
  }

 private:
  struct Entry {
    TextRef a, b;
    std::optional<TextRef> result;
  };
  static constexpr size_t kEntries = 256;
  std::map<Key, Entry> entries_;
};

// Each thread keeps its own memo, so no locking is needed.
thread_local OperationMemo memo;

std::optional<TextRef> memoised_product(const TextRef& a, const TextRef& b, bool either) {
  const OperationMemo::Key key{a.get(), b.get(), either ? 1 : 0};
  if (const std::optional<TextRef>* known = memo.find(key)) return *known;
  return memo.insert(key, a, b, product(*a, *b, either));
}

}  // namespace

std::optional<TextRef> join(const TextRef& a, const TextRef& b) {
  // Joining a language with itself returns the same automaton without a product.
  if (a == b) return a;
  return memoised_product(a, b, true);
}

std::optional<TextRef> meet(const TextRef& a, const TextRef& b) {
  // Meeting a language with itself also returns the same automaton without a product.
  if (a == b) return a;
  return memoised_product(a, b, false);
}

TextRef complement(const TextRef& a) {
  const OperationMemo::Key key{a.get(), nullptr, 2};
  // A complement never fails, so a stored entry always holds a value and the double dereference is
  // sound.
  if (const std::optional<TextRef>* known = memo.find(key)) return **known;
  TextAutomaton out = *a;
  // Flipping the flags of a complete deterministic automaton accepts exactly the rejected strings.
  // For str this includes byte strings that are not valid UTF-8.
  for (uint8_t& flag : out.accepting) flag ^= 1u;
  // Still minimal and canonical.
  return *memo.insert(key, a, nullptr, std::make_shared<const TextAutomaton>(std::move(out)));
}

// A breadth-first search from state 0 that answers true at the first reachable accepting state.
bool inhabited(const TextRef& a) {
  std::vector<uint8_t> seen(a->state_count(), 0);
  std::vector<uint32_t> queue{0};
  seen[0] = 1;
  for (size_t i = 0; i < queue.size(); ++i) {
    if (a->accepting[queue[i]]) return true;
    for (uint32_t c = 0; c < a->class_count; ++c) {
      uint32_t t = a->next(queue[i], c);
      if (!seen[t]) {
        seen[t] = 1;
        queue.push_back(t);
      }
    }
  }
  return false;
}

// Because of the canonical form, equal languages have equal tables. The pointer test comes first
// and skips the table comparison.
bool equal(const TextRef& a, const TextRef& b) { return a == b || *a == *b; }

}  // namespace tarnwick::descr
