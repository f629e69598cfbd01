// Building UTF-8 tries, and the process-wide cache of them.
#include "regex/utf8_trie.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "regex/utf8_sequences.hpp"

namespace tarnwick::regex {
namespace {

// Builds the trie from sequences in code-point order, in which the encodings
// ascend: a prefix shared with earlier sequences always ends in the last edge
// of a node, so only the nodes on the path of the last sequence can still
// gain edges. Their edges wait in one buffer per depth; a node's edges move
// to the flat list when a sequence leaves its subtree for good.
class TrieBuilder {
 public:
  explicit TrieBuilder(Utf8Trie& trie) : trie_(trie) { trie_.edges_of_node.resize(1); }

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

  Utf8Trie& trie_;
  std::array<std::vector<Utf8Trie::Edge>, 4> open_;
  std::array<std::uint32_t, 4> open_node_{};  // open_node_[0] is the root
  std::size_t open_depth_ = 1;
};

// The edges of a node with each child replaced by its group: equal keys,
// equal groups.
struct GroupKey {
  const std::uint64_t* data;
  std::size_t size;
};

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& key) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < key.size; ++i) h = (h ^ key.data[i] ^ (key.data[i] >> 32)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

struct GroupKeyEqual {
  bool operator()(const GroupKey& a, const GroupKey& b) const noexcept {
    return std::equal(a.data, a.data + a.size, b.data, b.data + b.size);
  }
};

struct RangesHash {
  std::size_t operator()(const std::vector<ClassRange>& ranges) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (const ClassRange& r : ranges) {
      h = (h ^ r.lo) * 1099511628211ull;
      h = (h ^ r.hi) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};

struct RangesEqual {
  bool operator()(const std::vector<ClassRange>& a, const std::vector<ClassRange>& b) const noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ClassRange& x, const ClassRange& y) { return x.lo == y.lo && x.hi == y.hi; });
  }
};

class TrieCache {
 public:
  std::shared_ptr<const Utf8Trie> find(const std::vector<ClassRange>& ranges) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tries_.find(ranges);
    return it == tries_.end() ? nullptr : it->second;
  }

  void offer(const std::vector<ClassRange>& ranges, std::shared_ptr<const Utf8Trie> trie) {
    std::size_t cost = trie->bytes() + ranges.size() * sizeof(ClassRange);
    std::lock_guard<std::mutex> lock(mutex_);
    if (bytes_ + cost > kLimit) return;
    if (tries_.try_emplace(ranges, std::move(trie)).second) bytes_ += cost;
  }

 private:
  static constexpr std::size_t kLimit = 8u << 20;
  std::mutex mutex_;
  std::unordered_map<std::vector<ClassRange>, std::shared_ptr<const Utf8Trie>, RangesHash, RangesEqual> tries_;
  std::size_t bytes_ = 0;
};

// Classes this small build faster than a cache lookup pays for.
constexpr std::size_t kCachedFromRanges = 8;

}  // namespace

Utf8Trie::Utf8Trie(const RangeSet& set) {
  std::vector<ByteRangeSeq> sequences;
  for (const ClassRange& r : set.ranges()) utf8_sequences(r.lo, r.hi, sequences);
  TrieBuilder builder(*this);
  for (const ByteRangeSeq& seq : sequences) builder.insert(seq);
  builder.finish();
  // Children are made after their parents, so a backward pass sees every
  // child's group before the parent's.
  std::size_t count = edges_of_node.size();
  rank.assign(count, 0);
  std::vector<std::uint64_t> keys(edges.size());
  std::unordered_map<GroupKey, std::uint32_t, GroupKeyHash, GroupKeyEqual> groups;
  groups.reserve(count);
  for (std::size_t n = count; n-- > 0;) {
    const Span& span = edges_of_node[n];
    for (std::uint32_t i = span.begin; i < span.end; ++i) {
      const Edge& e = edges[i];
      std::uint32_t child = e.child == kLeaf ? kLeaf : rank[e.child];
      keys[i] = std::uint64_t{e.lo} << 40 | std::uint64_t{e.hi} << 32 | child;
    }
    auto [it, fresh] = groups.try_emplace(GroupKey{keys.data() + span.begin, span.end - span.begin}, group_count);
    if (fresh) ++group_count;
    rank[n] = it->second;
  }
}

std::size_t Utf8Trie::bytes() const {
  return sizeof(Utf8Trie) + edges.size() * sizeof(Edge) + edges_of_node.size() * sizeof(Span) +
         rank.size() * sizeof(std::uint32_t);
}

std::shared_ptr<const Utf8Trie> utf8_trie_of(const RangeSet& set) {
  if (set.ranges().size() < kCachedFromRanges) return std::make_shared<const Utf8Trie>(set);
  static TrieCache* cache = new TrieCache();  // never destroyed: patterns may outlive static destruction
  if (std::shared_ptr<const Utf8Trie> found = cache->find(set.ranges())) return found;
  auto trie = std::make_shared<const Utf8Trie>(set);
  cache->offer(set.ranges(), trie);
  return trie;
}

}  // namespace tarnwick::regex
