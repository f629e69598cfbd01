// The UTF-8 trie of a code-point class: the byte-range sequences that encode
// the class, merged on common prefixes, with equal subtrees (common suffixes)
// merged into one node. The result is a small acyclic graph whose nodes the
// NFA compiler emits as one state each.
//
// Building the trie of a large Unicode class (\w has some 770 ranges) costs
// far more than emitting it. So the tries of the fixed classes (\d \s \w,
// negated and case-folded) are made when the library is built, and the tries
// of other large classes are kept in a process-wide cache keyed by the class's
// ranges: immutable once built, shared by every pattern and thread, bounded in
// total size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "regex/range_set.hpp"

namespace tarnwick::regex {

// A read-only view of a trie. Nodes are numbered children first: every child
// has a lower number than its parents, and the last node is the root.
struct Utf8Trie {
  static constexpr std::uint32_t kLeaf = 0xFFFFFFFF;
  struct Edge {
    std::uint8_t lo;
    std::uint8_t hi;
    std::uint32_t child;  // a node number, or kLeaf when the sequence ends here
  };
  struct Span {
    std::uint32_t begin;
    std::uint32_t end;
  };
  std::span<const Edge> edges;          // the edges of every node, node by node
  std::span<const Span> edges_of_node;  // node -> its edges, ascending

  std::size_t node_count() const { return edges_of_node.size(); }
  std::span<const Edge> edges_of(std::size_t node) const {
    return edges.subspan(edges_of_node[node].begin, edges_of_node[node].end - edges_of_node[node].begin);
  }
};

// The trie of `set` (not empty): made at build time, from the cache, or built
// (and cached while there is room). Throws std::bad_alloc.
std::shared_ptr<const Utf8Trie> utf8_trie_of(const RangeSet& set);

}  // namespace tarnwick::regex
