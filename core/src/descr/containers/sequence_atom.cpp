// Sequence automata over Descriptor labels: construction, product, reduction
// by partition refinement, breadth-first renumbering, emptiness.
#include "descr/containers/sequence_atom.hpp"

#include <algorithm>
#include <map>

#include "descr/budget.hpp"
#include "descr/descriptor.hpp"

namespace tarnwick::descr {
namespace {

using Transitions = std::vector<SequenceTransition>;

// True only when every component has no lines and is not complemented; a Descriptor that merely
// denotes nothing can still answer false.
bool certainly_empty(const Descriptor& d) {
  return std::all_of(d.components.begin(), d.components.end(), [](const Component& c) { return c.certainly_empty(); });
}

// The transitions reading one item into `label` (else: `dead`).
Transitions one_position(const DescriptorRef& label, uint32_t target, uint32_t dead) {
  take_operation_if_any();
  // A null label, or one whose complement is certainly empty, takes every item, so one else
  // transition keeps the state complete without a dead edge.
  if (!label || certainly_empty(complement(*label))) return {SequenceTransition{nullptr, target}};
  return {SequenceTransition{label, target}, SequenceTransition{nullptr, dead}};
}

}  // namespace

std::optional<DescriptorRef> else_label(const std::vector<SequenceTransition>& state) {
  take_operation_if_any();
  // Joins every labelled transition into an initially empty Descriptor; a failed join makes the
  // else label unavailable instead of approximating it.
  Descriptor covered;
  for (const SequenceTransition& t : state) {
    if (!t.label) continue;
    std::optional<Descriptor> more = join(covered, *t.label);
    if (!more) return std::nullopt;
    covered = std::move(*more);
  }
  return std::make_shared<const Descriptor>(complement(covered));
}

namespace {

// Breadth-first renumbering from state 0, dropping unreachable states.
SequenceAtom renumber(const SequenceAtom& a) {
  // `id` maps old states to new numbers (-1: not reached); `order` is the breadth-first queue, and
  // a state's position in it is its new number.
  std::vector<int64_t> id(a.accepting.size(), -1);
  std::vector<uint32_t> order{0};
  id[0] = 0;
  // Targets are numbered as first seen: if state 0's row targets 3 then 1, old 3 becomes 1 and old
  // 1 becomes 2.
  for (size_t i = 0; i < order.size(); ++i)
    for (const SequenceTransition& t : a.transitions[order[i]])
      if (id[t.target] < 0) {
        id[t.target] = static_cast<int64_t>(order.size());
        order.push_back(t.target);
      }
  SequenceAtom out;
  for (uint32_t old : order) {
    Transitions row = a.transitions[old];
    for (SequenceTransition& t : row) t.target = static_cast<uint32_t>(id[t.target]);
    out.transitions.push_back(std::move(row));
    out.accepting.push_back(a.accepting[old]);
  }
  return out;
}

// For each target block, the join of the labels leading there (null absorbs).
using Signature = std::map<uint32_t, DescriptorRef>;

std::optional<Signature> signature(const Transitions& row, const std::vector<uint32_t>& block) {
  Signature sig;
  for (const SequenceTransition& t : row) {
    // Keys are blocks, so transitions into different states of one block share an entry and their
    // labels are joined.
    auto [it, fresh] = sig.emplace(block[t.target], t.label);
    if (fresh) continue;
    std::optional<DescriptorRef> both = join(it->second, t.label);
    if (!both) return std::nullopt;
    it->second = *both;
  }
  return sig;
}

bool same_signature(const Signature& a, const Signature& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
    if (x->first != y->first || !equal(x->second, y->second)) return false;
  return true;
}

std::optional<SequenceAtom> reduce(const SequenceAtom& raw) {
  SequenceAtom a = renumber(raw);
  const size_t n = a.accepting.size();
  std::vector<uint32_t> block(n);
  // The first partition separates accepting from non-accepting states, as blocks 0 and 1.
  for (size_t s = 0; s < n; ++s) block[s] = a.accepting[s];
  // Starting at 0 means the first round never counts as stable, so the stability test only sees
  // the compact numbering 0..block_count-1 of an earlier round.
  size_t block_count = 0;
  std::vector<Signature> sigs(n);
  for (;;) {
    for (size_t s = 0; s < n; ++s) {
      std::optional<Signature> sig = signature(a.transitions[s], block);
      if (!sig) return std::nullopt;
      sigs[s] = std::move(*sig);
    }
    // States stay together when they share a block and a signature.
    std::vector<uint32_t> next(n);
    std::vector<uint32_t> leaders;
    // A state joins the first leader with its block and signature, else leads a new block; leaders
    // are the lowest states, so state 0 leads block 0.
    for (size_t s = 0; s < n; ++s) {
      auto found = std::find_if(leaders.begin(), leaders.end(), [&](uint32_t l) {
        return block[l] == block[s] && same_signature(sigs[l], sigs[s]);
      });
      if (found == leaders.end()) {
        next[s] = static_cast<uint32_t>(leaders.size());
        leaders.push_back(static_cast<uint32_t>(s));
      } else {
        next[s] = static_cast<uint32_t>(found - leaders.begin());
      }
    }
    // Each round refines the last, so an unchanged count means the same partition renumbered;
    // `renamed` maps old block numbers to new ones.
    if (leaders.size() == block_count) {
      // The partition is stable: the signatures name the same blocks.
      std::vector<uint32_t> renamed(n);
      for (size_t s = 0; s < n; ++s) renamed[block[s]] = next[s];
      SequenceAtom out;
      for (uint32_t leader : leaders) {
        Transitions row;
        // One transition per target block, with the joined label. Example: 0 to 1 to 2 looping on
        // else transitions, with 1 and 2 accepting, ends as 0 to 1 with 1 looping and accepting.
        for (const auto& [target, label] : sigs[leader]) row.push_back(SequenceTransition{label, renamed[target]});
        out.transitions.push_back(std::move(row));
        out.accepting.push_back(a.accepting[leader]);
      }
      return renumber(out);  // state 0 leads block 0
    }
    block = std::move(next);
    block_count = leaders.size();
  }
}

std::optional<SequenceAtom> product(const SequenceAtom& a, const SequenceAtom& b, bool either) {
  SequenceAtom out;
  // Only pairs reachable from (0, 0) are built: `ids` numbers each pair and `pairs` is the queue
  // of pairs to expand.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> ids{{{0, 0}, 0}};
  std::vector<std::pair<uint32_t, uint32_t>> pairs{{0, 0}};
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto [sa, sb] = pairs[i];
    const Transitions& ra = a.transitions[sa];
    const Transitions& rb = b.transitions[sb];
    // Outer empty: not computed yet for this row; inner empty: the else label was unavailable.
    std::optional<std::optional<DescriptorRef>> else_a, else_b;  // computed on first need
    Transitions row;
    for (const SequenceTransition& x : ra) {
      for (const SequenceTransition& y : rb) {
        DescriptorRef label;
        // Two else transitions stay an else transition; otherwise a null side stands for that
        // state's else label before the meet.
        if (x.label || y.label) {
          if (!x.label && !else_a) else_a = else_label(ra);
          if (!y.label && !else_b) else_b = else_label(rb);
          if ((!x.label && !*else_a) || (!y.label && !*else_b)) return std::nullopt;
          std::optional<DescriptorRef> both = meet(x.label ? x.label : **else_a, y.label ? y.label : **else_b);
          if (!both) return std::nullopt;
          // Only combinations proven empty are dropped; unknown ones stay as edges.
          if (inhabited(**both) == Answer::Empty) continue;
          label = *both;
        }
        auto [it, fresh] = ids.emplace(std::make_pair(x.target, y.target), static_cast<uint32_t>(pairs.size()));
        if (fresh) {
          if (!take_operation()) return std::nullopt;
          pairs.emplace_back(x.target, y.target);
        }
        row.push_back(SequenceTransition{label, it->second});
      }
    }
    out.transitions.push_back(std::move(row));
    // Join accepts where either operand accepts, meet only where both do.
    out.accepting.push_back(either ? (a.accepting[sa] | b.accepting[sb]) : (a.accepting[sa] & b.accepting[sb]));
  }
  return reduce(out);
}

}  // namespace

// One accepting state looping on its else transition: every sequence, the empty one included.
SequenceAtom SequenceAtom::full() { return SequenceAtom{{{SequenceTransition{nullptr, 0}}}, {1}}; }

std::optional<SequenceAtom> SequenceAtom::of_items(const std::vector<DescriptorRef>& prefix, const DescriptorRef* tail) {
  const uint32_t n = static_cast<uint32_t>(prefix.size());
  // States 0..n-1 read prefix positions, state n accepts, and n+1 is a non-accepting sink.
  const uint32_t dead = n + 1;
  SequenceAtom a;
  for (uint32_t j = 0; j < n; ++j) a.transitions.push_back(one_position(prefix[j], j + 1, dead));
  // Without a tail any item past the prefix goes to the sink. Example: prefix [A, B] gives 0 to 1
  // on A, 1 to 2 on B, 2 accepting, every miss to 3.
  a.transitions.push_back(tail ? one_position(*tail, n, dead) : Transitions{SequenceTransition{nullptr, dead}});
  a.transitions.push_back(Transitions{SequenceTransition{nullptr, dead}});
  a.accepting.assign(n + 2, 0);
  a.accepting[n] = 1;
  return reduce(a);
}

std::optional<SequenceAtom> SequenceAtom::at_least(uint64_t n) {
  if (n > kSequencePositionCap) return std::nullopt;
  SequenceAtom a;
  // A chain of else transitions with state n looping: n = 2 accepts lengths 2 and up, n = 0 gives
  // one accepting loop.
  for (uint64_t j = 0; j < n; ++j) a.transitions.push_back({SequenceTransition{nullptr, static_cast<uint32_t>(j + 1)}});
  a.transitions.push_back({SequenceTransition{nullptr, static_cast<uint32_t>(n)}});
  a.accepting.assign(n + 1, 0);
  a.accepting[n] = 1;
  return a;  // already minimal and numbered breadth-first
}

std::optional<SequenceAtom> SequenceAtom::complement() const {
  SequenceAtom out = *this;
  // Flipping the flags swaps accepted and rejected sequences because each sequence ends in exactly
  // one state of a complete deterministic automaton.
  for (uint8_t& flag : out.accepting) flag ^= 1u;
  return out;
}

Answer SequenceAtom::inhabited() const {
  // A definite search (labels known inhabited), then a possible one.
  for (bool definite : {true, false}) {
    std::vector<uint8_t> seen(accepting.size(), 0);
    std::vector<uint32_t> queue{0};
    seen[0] = 1;
    for (size_t i = 0; i < queue.size(); ++i) {
      const uint32_t s = queue[i];
      if (accepting[s]) return definite ? Answer::Inhabited : Answer::Unknown;
      std::optional<DescriptorRef> rest;
      bool rest_known = false;
      for (const SequenceTransition& t : transitions[s]) {
        if (seen[t.target]) continue;
        Answer label = Answer::Unknown;
        if (t.label) {
          label = descr::inhabited(*t.label);
        } else {
          if (!rest_known) {
            rest = else_label(transitions[s]);
            rest_known = true;
          }
          // An unavailable else label stays Unknown, so only the second pass follows it.
          if (rest) label = descr::inhabited(**rest);
        }
        if (label == Answer::Inhabited || (!definite && label == Answer::Unknown)) {
          seen[t.target] = 1;
          queue.push_back(t.target);
        }
      }
    }
  }
  return Answer::Empty;
}

std::optional<SequenceAtom> join(const SequenceAtom& a, const SequenceAtom& b) { return product(a, b, true); }
std::optional<SequenceAtom> meet(const SequenceAtom& a, const SequenceAtom& b) { return product(a, b, false); }

bool equal(const SequenceAtom& a, const SequenceAtom& b) {
  // Compares structure, not the sets denoted: same flags and, per state, the same targets and
  // equal labels in the same order.
  if (a.accepting != b.accepting) return false;
  for (size_t s = 0; s < a.transitions.size(); ++s) {
    const Transitions& x = a.transitions[s];
    const Transitions& y = b.transitions[s];
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i].target != y[i].target || !equal(x[i].label, y[i].label)) return false;
  }
  return true;
}

}  // namespace tarnwick::descr
