// Building UTF-8 tries, and the process-wide cache of them.
#include "regex/utf8_trie.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "regex/utf8_sequences.hpp"

namespace tarnwick::regex {
namespace {

// Sequences arrive in code-point order, in which the encodings ascend, so a
// prefix shared with earlier sequences always ends in a node's last edge.
void insert(std::vector<std::vector<Utf8Trie::Edge>>& nodes, const ByteRangeSeq& seq) {
  std::uint32_t node = 0;
  for (std::size_t i = 0; i + 1 < seq.length; ++i) {
    std::vector<Utf8Trie::Edge>& edges = nodes[node];
    if (!edges.empty() && edges.back().lo == seq.lo[i] && edges.back().hi == seq.hi[i] &&
        edges.back().child != Utf8Trie::kLeaf) {
      node = edges.back().child;
      continue;
    }
    auto child = static_cast<std::uint32_t>(nodes.size());
    edges.push_back({seq.lo[i], seq.hi[i], child});
    nodes.emplace_back();
    node = child;
  }
  nodes[node].push_back({seq.lo[seq.length - 1], seq.hi[seq.length - 1], Utf8Trie::kLeaf});
}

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
  for (const ByteRangeSeq& seq : sequences) insert(nodes, seq);
  // Children are made after their parents, so a backward pass sees every
  // child's group before the parent's.
  rank.assign(nodes.size(), 0);
  std::map<std::vector<std::uint64_t>, std::uint32_t> groups;
  std::vector<std::uint64_t> key;
  for (std::size_t n = nodes.size(); n-- > 0;) {
    key.clear();
    for (const Edge& e : nodes[n]) {
      std::uint32_t child = e.child == kLeaf ? kLeaf : rank[e.child];
      key.push_back(std::uint64_t{e.lo} << 40 | std::uint64_t{e.hi} << 32 | child);
    }
    auto [it, fresh] = groups.try_emplace(key, group_count);
    if (fresh) ++group_count;
    rank[n] = it->second;
  }
}

std::size_t Utf8Trie::bytes() const {
  std::size_t total = sizeof(Utf8Trie) + rank.size() * sizeof(std::uint32_t);
  for (const std::vector<Edge>& edges : nodes) total += sizeof(edges) + edges.size() * sizeof(Edge);
  return total;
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
