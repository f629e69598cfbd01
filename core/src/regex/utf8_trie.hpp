// The UTF-8 trie of a code-point class: the byte-range sequences that encode
// the class, merged on common prefixes, with the nodes that have the same
// edges (common suffixes) put in one group. The NFA compiler emits one state
// per group. Building the trie of a large Unicode class (\w has some 770
// ranges) costs far more than emitting it, so tries are kept in a
// process-wide cache keyed by the class's ranges: immutable once built, shared
// by every pattern and thread, bounded in total size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "regex/range_set.hpp"

namespace tarnwick::regex {

struct Utf8Trie {
  static constexpr std::uint32_t kLeaf = 0xFFFFFFFF;
  struct Edge {
    std::uint8_t lo;
    std::uint8_t hi;
    std::uint32_t child;  // a node index, or kLeaf when the sequence ends here
  };
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  std::vector<Edge> edges;          // the edges of every node, node by node
  std::vector<Span> edges_of_node;  // node -> its edges, ascending; node 0 is the root
  std::vector<std::uint32_t> rank;  // node -> its group
  std::uint32_t group_count = 0;

  explicit Utf8Trie(const RangeSet& set);
  std::span<const Edge> edges_of(std::uint32_t node) const {
    return std::span<const Edge>(edges).subspan(edges_of_node[node].begin,
                                                 edges_of_node[node].end - edges_of_node[node].begin);
  }
  std::size_t bytes() const;
};

// The trie of `set`, from the cache or built (and cached while there is room).
// Throws std::bad_alloc.
std::shared_ptr<const Utf8Trie> utf8_trie_of(const RangeSet& set);

}  // namespace tarnwick::regex
