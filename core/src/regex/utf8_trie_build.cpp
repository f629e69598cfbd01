// Building a UTF-8 trie: the plain trie of the class's byte-range sequences
// first, then one pass that merges equal subtrees.
#include "regex/utf8_trie_build.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "regex/utf8_sequences.hpp"

namespace tarnwick::regex {
namespace {

// The plain trie, nodes numbered parents first (node 0 is the root).
struct PlainTrie {
  std::vector<Utf8Trie::Edge> edges;
  std::vector<Utf8Trie::Span> edges_of_node;
};

// Builds the plain trie from sequences in code-point order, in which the
// encodings ascend: a prefix shared with earlier sequences always ends in the
// last edge of a node, so only the nodes on the path of the last sequence can
// still gain edges. Their edges wait in one buffer per depth; a node's edges
// move to the flat list when a sequence leaves its subtree for good.
class PlainTrieBuilder {
 public:
  explicit PlainTrieBuilder(PlainTrie& trie) : trie_(trie) { trie_.edges_of_node.resize(1); }

  void insert(const ByteRangeSeq& seq) {
    std::size_t depth = 0;
    while (depth + 1 < seq.length && continues(depth, seq)) ++depth;
    close_below(depth + 1);
    for (; depth + 1 < seq.length; ++depth) {
      auto child = static_cast<std::uint32_t>(trie_.edges_of_node.size());
      trie_.edges_of_node.emplace_back();
      open_[depth].push_back({seq.lo[depth], seq.hi[depth], child});
      open_node_[depth + 1] = child;
    }
    open_[depth].push_back({seq.lo[depth], seq.hi[depth], Utf8Trie::kLeaf});
    open_depth_ = depth + 1;
  }

  void finish() { close_below(0); }

 private:
  bool continues(std::size_t depth, const ByteRangeSeq& seq) const {
    if (depth >= open_depth_ || open_[depth].empty()) return false;
    const Utf8Trie::Edge& last = open_[depth].back();
    return last.lo == seq.lo[depth] && last.hi == seq.hi[depth] && last.child != Utf8Trie::kLeaf;
  }

  void close_below(std::size_t depth) {
    for (std::size_t d = open_depth_; d-- > depth;) {
      Utf8Trie::Span& span = trie_.edges_of_node[open_node_[d]];
      span.begin = static_cast<std::uint32_t>(trie_.edges.size());
      trie_.edges.insert(trie_.edges.end(), open_[d].begin(), open_[d].end());
      span.end = static_cast<std::uint32_t>(trie_.edges.size());
      open_[d].clear();
    }
    open_depth_ = std::min(open_depth_, depth);
  }

  PlainTrie& trie_;
  std::array<std::vector<Utf8Trie::Edge>, 4> open_;
  std::array<std::uint32_t, 4> open_node_{};  // open_node_[0] is the root
  std::size_t open_depth_ = 1;
};

// The edges of a plain node with each child replaced by its merged node:
// equal keys, equal subtrees.
struct NodeKey {
  const std::uint64_t* data;
  std::size_t size;
};

struct NodeKeyHash {
  std::size_t operator()(const NodeKey& key) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < key.size; ++i) h = (h ^ key.data[i] ^ (key.data[i] >> 32)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

struct NodeKeyEqual {
  bool operator()(const NodeKey& a, const NodeKey& b) const noexcept {
    return std::equal(a.data, a.data + a.size, b.data, b.data + b.size);
  }
};

}  // namespace

BuiltUtf8Trie::BuiltUtf8Trie(const RangeSet& set) {
  std::vector<ByteRangeSeq> sequences;
  for (const ClassRange& r : set.ranges()) utf8_sequences(r.lo, r.hi, sequences);
  PlainTrie plain;
  PlainTrieBuilder builder(plain);
  for (const ByteRangeSeq& seq : sequences) builder.insert(seq);
  builder.finish();
  // Children are made after their parents, so a backward pass sees every
  // child merged before its parent; a node that merges into none before it
  // gets the next number, higher than its children's. The root comes last:
  // its edges are the only ones on lead bytes.
  std::size_t count = plain.edges_of_node.size();
  std::vector<std::uint32_t> merged(count, 0);
  std::vector<std::uint64_t> keys(plain.edges.size());
  std::unordered_map<NodeKey, std::uint32_t, NodeKeyHash, NodeKeyEqual> nodes;
  nodes.reserve(count);
  for (std::size_t n = count; n-- > 0;) {
    const Utf8Trie::Span& span = plain.edges_of_node[n];
    for (std::uint32_t i = span.begin; i < span.end; ++i) {
      const Utf8Trie::Edge& e = plain.edges[i];
      std::uint32_t child = e.child == Utf8Trie::kLeaf ? Utf8Trie::kLeaf : merged[e.child];
      keys[i] = std::uint64_t{e.lo} << 40 | std::uint64_t{e.hi} << 32 | child;
    }
    auto number = static_cast<std::uint32_t>(edges_of_node_.size());
    auto [it, fresh] = nodes.try_emplace(NodeKey{keys.data() + span.begin, span.end - span.begin}, number);
    merged[n] = it->second;
    if (!fresh) continue;
    auto begin = static_cast<std::uint32_t>(edges_.size());
    for (std::uint32_t i = span.begin; i < span.end; ++i) {
      edges_.push_back({plain.edges[i].lo, plain.edges[i].hi, static_cast<std::uint32_t>(keys[i])});
    }
    edges_of_node_.push_back({begin, static_cast<std::uint32_t>(edges_.size())});
  }
  view_ = Utf8Trie{edges_, edges_of_node_};
}

std::size_t BuiltUtf8Trie::bytes() const {
  return sizeof(BuiltUtf8Trie) + edges_.size() * sizeof(Utf8Trie::Edge) +
         edges_of_node_.size() * sizeof(Utf8Trie::Span);
}

}  // namespace tarnwick::regex
