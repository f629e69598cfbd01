// Hopcroft's partition refinement. Blocks are contiguous slices of one array
// of states; splitting a block by a splitter marks the states with a
// transition into the splitter (moving them to the front of their block) and
// cuts the marked prefix off as a new block.
#include "regex/minimize.hpp"

#include <deque>
#include <map>

namespace tarnwick::regex {
namespace {

// Each block is the slice [first_, end_) of elems_, with loc_ giving each state's index there; a
// block's marked states are its prefix [first_, marked_end_). Example: in block [3,5,7,9], marking
// 7 swaps it with 3, giving [7,5,3,9]; marking 9 swaps it with 5, giving [7,9,3,5]. Splitting then
// makes {7,9} a new block, and the old block keeps {3,5}.
class Partition {
 public:
  explicit Partition(const Dfa& dfa) : states_(dfa.state_count()) {
    // Non-match states first, then match states: at most two initial blocks.
    elems_.reserve(states_);
    for (std::uint32_t s = 0; s < states_; ++s) {
      if (!dfa.is_match(s)) elems_.push_back(s);
    }
    std::uint32_t non_match = static_cast<std::uint32_t>(elems_.size());
    for (std::uint32_t s = 0; s < states_; ++s) {
      if (dfa.is_match(s)) elems_.push_back(s);
    }
    loc_.resize(states_);
    block_of_.resize(states_);
    for (std::uint32_t i = 0; i < states_; ++i) loc_[elems_[i]] = i;
    if (non_match > 0) add_block(0, non_match);
    if (non_match < states_) add_block(non_match, states_);
  }

  std::uint32_t block_count() const { return static_cast<std::uint32_t>(first_.size()); }
  std::uint32_t block_of(std::uint32_t state) const { return block_of_[state]; }
  std::uint32_t representative(std::uint32_t block) const { return elems_[first_[block]]; }
  std::vector<std::uint32_t> members(std::uint32_t block) const {
    return {elems_.begin() + first_[block], elems_.begin() + end_[block]};
  }

  void mark(std::uint32_t state) {
    std::uint32_t b = block_of_[state];
    std::uint32_t i = loc_[state];
    // A state reached through several splitter members is marked once and stays where it is.
    if (i < marked_end_[b]) return;
    std::uint32_t j = marked_end_[b]++;
    std::uint32_t other = elems_[j];
    elems_[j] = state;
    elems_[i] = other;
    loc_[other] = i;
    loc_[state] = j;
    // Only a block's first mark records it, so each block appears in touched_ once per round.
    if (j == first_[b]) touched_.push_back(b);
  }

  // Splits every touched block into its marked and unmarked parts; calls
  // `added(old, new)` for each split.
  template <class OnSplit>
  void split_touched(OnSplit added) {
    for (std::uint32_t b : touched_) {
      // A fully marked block is not split; resetting marked_end_ clears its marks.
      if (marked_end_[b] == end_[b]) {
        marked_end_[b] = first_[b];
        continue;
      }
      // The marked prefix becomes the new block. Because the old block's first_ moves to its
      // marked_end_, both blocks are left with no marks.
      std::uint32_t nb = add_block(first_[b], marked_end_[b]);
      first_[b] = marked_end_[b];
      added(b, nb);
    }
    touched_.clear();
  }

  std::uint32_t size(std::uint32_t block) const { return end_[block] - first_[block]; }

 private:
  std::uint32_t add_block(std::uint32_t first, std::uint32_t end) {
    auto b = static_cast<std::uint32_t>(first_.size());
    first_.push_back(first);
    end_.push_back(end);
    marked_end_.push_back(first);
    for (std::uint32_t i = first; i < end; ++i) block_of_[elems_[i]] = b;
    return b;
  }

  std::uint32_t states_;
  std::vector<std::uint32_t> elems_;
  std::vector<std::uint32_t> loc_;
  std::vector<std::uint32_t> block_of_;
  std::vector<std::uint32_t> first_;
  std::vector<std::uint32_t> end_;
  std::vector<std::uint32_t> marked_end_;
  std::vector<std::uint32_t> touched_;
};

// For each symbol and target, the states with a transition there (CSR form).
struct Predecessors {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> sources;

  // Counts each bucket in start[i + 1], then takes prefix sums so that bucket i is
  // sources[start[i], start[i + 1]). It fills the buckets through a copy of their starts, so the
  // sources in each bucket ascend.
  explicit Predecessors(const Dfa& dfa) {
    std::uint32_t n = dfa.state_count();
    std::uint32_t k = dfa.stride();
    start.assign(static_cast<std::size_t>(n) * k + 1, 0);
    for (std::uint32_t s = 0; s < n; ++s) {
      for (std::uint32_t c = 0; c < k; ++c) ++start[index(c, dfa.next(s, c), n) + 1];
    }
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    sources.resize(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t s = 0; s < n; ++s) {
      for (std::uint32_t c = 0; c < k; ++c) sources[fill[index(c, dfa.next(s, c), n)]++] = s;
    }
  }

  static std::size_t index(std::uint32_t c, std::uint32_t target, std::uint32_t n) {
    return static_cast<std::size_t>(c) * n + target;
  }
};

Partition refine(const Dfa& dfa) {
  Partition p(dfa);
  Predecessors pred(dfa);
  std::uint32_t n = dfa.state_count();
  // A block is on the work stack exactly when its waiting flag is set. Each pop clears the flag,
  // and the split handler pushes only a block whose flag was clear.
  std::vector<std::uint8_t> waiting(p.block_count(), 1);
  std::vector<std::uint32_t> work;
  for (std::uint32_t b = 0; b < p.block_count(); ++b) work.push_back(b);
  while (!work.empty()) {
    std::uint32_t splitter = work.back();
    work.pop_back();
    waiting[splitter] = 0;
    // The members are copied because the splitter itself may be split while its columns are
    // processed, and every column must use the same targets.
    std::vector<std::uint32_t> targets = p.members(splitter);
    for (std::uint32_t c = 0; c < dfa.stride(); ++c) {
      for (std::uint32_t t : targets) {
        std::size_t i = Predecessors::index(c, t, n);
        for (std::uint32_t j = pred.start[i]; j < pred.start[i + 1]; ++j) p.mark(pred.sources[j]);
      }
      // The new block's id equals waiting's size before the push, since blocks are numbered in
      // order. If the old block still waits, both halves must be used, so the new half is added
      // too; otherwise one half suffices, and the smaller one costs less.
      p.split_touched([&](std::uint32_t old_block, std::uint32_t new_block) {
        waiting.push_back(0);
        std::uint32_t smaller = p.size(new_block) <= p.size(old_block) ? new_block : old_block;
        std::uint32_t add = waiting[old_block] ? new_block : smaller;
        waiting[add] = 1;
        work.push_back(add);
      });
    }
  }
  return p;
}

// Merges byte classes whose columns are equal: the minimal automaton may no
// longer tell them apart. New ids follow the order of the bytes.
void merge_classes(Dfa& dfa) {
  std::uint32_t stride = dfa.stride();
  std::uint32_t n = dfa.state_count();
  auto column = [&](std::uint32_t c) {
    std::vector<std::uint32_t> col(n);
    for (std::uint32_t s = 0; s < n; ++s) col[s] = dfa.transitions[static_cast<std::size_t>(s) * stride + c];
    return col;
  };
  std::map<std::vector<std::uint32_t>, std::uint32_t> columns;
  // -1 marks an old class not met yet; classes that no byte uses get no new id, and their columns
  // are dropped.
  std::vector<std::int32_t> new_class(dfa.class_count, -1);
  std::vector<std::uint32_t> old_of_new;
  for (int b = 0; b < 256; ++b) {
    std::uint32_t c = dfa.byte_class[b];
    if (new_class[c] < 0) {
      // Equal columns share the first id given to that column. Example: if 'a' is in class 2 and
      // 'b' in class 5, and the two columns agree in every state, both bytes get class 2's new id.
      auto [it, fresh] = columns.try_emplace(column(c), static_cast<std::uint32_t>(old_of_new.size()));
      if (fresh) old_of_new.push_back(c);
      new_class[c] = static_cast<std::int32_t>(it->second);
    }
    dfa.byte_class[b] = static_cast<std::uint8_t>(new_class[c]);
  }
  auto count = static_cast<std::uint32_t>(old_of_new.size());
  std::vector<std::uint32_t> transitions(static_cast<std::size_t>(n) * (count + 1));
  for (std::uint32_t s = 0; s < n; ++s) {
    const std::uint32_t* row = &dfa.transitions[static_cast<std::size_t>(s) * stride];
    std::uint32_t* out = &transitions[static_cast<std::size_t>(s) * (count + 1)];
    for (std::uint32_t c = 0; c < count; ++c) out[c] = row[old_of_new[c]];
    // The column at index class_count, after the classes, stays last in each new row.
    out[count] = row[dfa.class_count];
  }
  dfa.transitions = std::move(transitions);
  dfa.class_count = static_cast<std::uint16_t>(count);
}

}  // namespace

Dfa minimize(const Dfa& dfa) {
  Partition p = refine(dfa);
  std::uint32_t blocks = p.block_count();
  // New numbering: the dead block, then match blocks, then the rest, each in
  // breadth-first order from the start.
  std::vector<std::uint32_t> order;
  std::vector<std::uint8_t> seen(blocks, 0);
  // Any member can stand for its block, because after refinement all members move to the same
  // blocks. Blocks that cannot be reached from the start never enter order and are left out.
  std::deque<std::uint32_t> queue{p.block_of(dfa.start)};
  seen[queue.front()] = 1;
  while (!queue.empty()) {
    std::uint32_t b = queue.front();
    queue.pop_front();
    order.push_back(b);
    for (std::uint32_t c = 0; c < dfa.stride(); ++c) {
      std::uint32_t t = p.block_of(dfa.next(p.representative(b), c));
      if (!seen[t]) {
        seen[t] = 1;
        queue.push_back(t);
      }
    }
  }
  std::uint32_t dead = p.block_of(Dfa::kDead);
  std::vector<std::uint32_t> new_id(blocks, 0);
  std::uint32_t next_id = 1;
  // Match blocks are numbered first, then the others, each group in breadth-first order, starting
  // from 1. The dead block is skipped and keeps id 0. Example: order S, M, D, X with only M
  // matching gives M 1, S 2, X 3.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t b : order) {
      bool match = dfa.is_match(p.representative(b));
      if (b != dead && match == (pass == 0)) new_id[b] = next_id++;
    }
  }
  Dfa out;
  out.byte_class = dfa.byte_class;
  out.class_count = dfa.class_count;
  out.match.assign(next_id, 0);
  out.transitions.assign(static_cast<std::size_t>(next_id) * dfa.stride(), Dfa::kDead);
  for (std::uint32_t b : order) {
    std::uint32_t id = new_id[b];
    std::uint32_t rep = p.representative(b);
    out.match[id] = dfa.match[rep];
    for (std::uint32_t c = 0; c < dfa.stride(); ++c) {
      out.transitions[static_cast<std::size_t>(id) * dfa.stride() + c] = new_id[p.block_of(dfa.next(rep, c))];
    }
  }
  out.start = new_id[p.block_of(dfa.start)];
  merge_classes(out);
  return out;
}

}  // namespace tarnwick::regex
