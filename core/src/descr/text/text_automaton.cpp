// Reduction (partition refinement), the product construction, complement and
// emptiness of text automata.
//
// Reduction refines the split {accepting, rejecting} by the blocks each
// state's successors fall into until no block splits (Moore's scheme), then
// builds the quotient, numbers its states breadth-first from the start and
// merges byte classes whose columns are identical. Breadth-first numbering of
// a minimal automaton is canonical, so equal languages give equal tables.
#include "descr/text/text_automaton.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace tarnwick::descr {
namespace {

// States reachable from 0, in breadth-first order; `order[i]` is the old id.
std::vector<uint32_t> breadth_first(const TextAutomaton& a, const std::vector<uint32_t>& block_of,
                                    const std::vector<uint32_t>& representative) {
  std::vector<uint32_t> order;
  std::vector<uint8_t> seen(representative.size(), 0);
  order.push_back(block_of[0]);
  seen[block_of[0]] = 1;
  for (size_t i = 0; i < order.size(); ++i) {
    uint32_t state = representative[order[i]];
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

std::vector<uint32_t> refine_blocks(const TextAutomaton& a, uint32_t& block_count) {
  const uint32_t n = a.state_count();
  std::vector<uint32_t> block(n);
  for (uint32_t s = 0; s < n; ++s) block[s] = a.accepting[s];
  block_count = 2;
  std::vector<uint32_t> signature(a.class_count + 1);
  for (;;) {
    std::map<std::vector<uint32_t>, uint32_t> ids;
    std::vector<uint32_t> next_block(n);
    for (uint32_t s = 0; s < n; ++s) {
      signature[0] = block[s];
      for (uint32_t c = 0; c < a.class_count; ++c) signature[c + 1] = block[a.next(s, c)];
      next_block[s] = ids.emplace(signature, static_cast<uint32_t>(ids.size())).first->second;
    }
    const uint32_t count = static_cast<uint32_t>(ids.size());
    block = std::move(next_block);
    if (count == block_count) return block;
    block_count = count;
  }
}

}  // namespace

bool TextAutomaton::accepts(std::string_view bytes) const {
  uint32_t state = 0;
  for (unsigned char b : bytes) state = next(state, byte_class[b]);
  return accepting[state] != 0;
}

TextRef reduce(TextAutomaton a) {
  uint32_t block_count = 0;
  std::vector<uint32_t> block_of = refine_blocks(a, block_count);
  std::vector<uint32_t> representative(block_count, 0);
  for (uint32_t s = a.state_count(); s-- > 0;) representative[block_of[s]] = s;
  std::vector<uint32_t> order = breadth_first(a, block_of, representative);
  std::vector<uint32_t> new_id(block_count, 0);
  for (uint32_t i = 0; i < order.size(); ++i) new_id[order[i]] = i;

  // Columns of the quotient per old class; identical columns share a class.
  const uint32_t states = static_cast<uint32_t>(order.size());
  std::map<std::vector<uint32_t>, uint16_t> column_ids;
  std::vector<uint16_t> class_of_old(a.class_count);
  std::vector<std::vector<uint32_t>> columns;
  std::vector<int> old_seen(a.class_count, -1);
  TextAutomaton out;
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
  for (uint32_t i = 0; i < states; ++i) {
    out.accepting[i] = a.accepting[representative[order[i]]];
    for (uint32_t c = 0; c < out.class_count; ++c) out.transitions[size_t(i) * out.class_count + c] = columns[c][i];
  }
  return std::make_shared<const TextAutomaton>(std::move(out));
}

namespace {

std::optional<TextRef> product(const TextAutomaton& a, const TextAutomaton& b, bool either) {
  TextAutomaton out;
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
  std::vector<uint64_t> pairs{0};
  ids.emplace(0, 0);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const uint32_t sa = static_cast<uint32_t>(pairs[i] >> 32), sb = static_cast<uint32_t>(pairs[i]);
    out.accepting.push_back(either ? (a.accepting[sa] | b.accepting[sb]) : (a.accepting[sa] & b.accepting[sb]));
    for (const auto& [ca, cb] : classes) {
      uint64_t key = (uint64_t(a.next(sa, ca)) << 32) | b.next(sb, cb);
      auto [it, fresh] = ids.emplace(key, static_cast<uint32_t>(pairs.size()));
      if (fresh) {
        if (pairs.size() >= kProductStateCap) return std::nullopt;
        pairs.push_back(key);
      }
      out.transitions.push_back(it->second);
    }
  }
  return reduce(std::move(out));
}

}  // namespace

std::optional<TextRef> join(const TextRef& a, const TextRef& b) {
  if (a == b) return a;
  return product(*a, *b, true);
}

std::optional<TextRef> meet(const TextRef& a, const TextRef& b) {
  if (a == b) return a;
  return product(*a, *b, false);
}

TextRef complement(const TextRef& a) {
  TextAutomaton out = *a;
  for (uint8_t& flag : out.accepting) flag ^= 1u;
  return std::make_shared<const TextAutomaton>(std::move(out));  // still minimal and canonical
}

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

bool equal(const TextRef& a, const TextRef& b) { return a == b || *a == *b; }

}  // namespace tarnwick::descr
