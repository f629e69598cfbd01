// Finding the trie of a class: among the fixed tries, in the process-wide
// cache, or built.
#include "regex/utf8_trie.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "regex/fixed_utf8_tries.hpp"
#include "regex/utf8_trie_build.hpp"

namespace tarnwick::regex {
namespace {

bool same_ranges(std::span<const ClassRange> a, std::span<const ClassRange> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ClassRange& x, const ClassRange& y) { return x.lo == y.lo && x.hi == y.hi; });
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
    return same_ranges(a, b);
  }
};

class TrieCache {
 public:
  std::shared_ptr<const BuiltUtf8Trie> find(const std::vector<ClassRange>& ranges) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tries_.find(ranges);
    return it == tries_.end() ? nullptr : it->second;
  }

  void offer(const std::vector<ClassRange>& ranges, std::shared_ptr<const BuiltUtf8Trie> trie) {
    std::size_t cost = trie->bytes() + ranges.size() * sizeof(ClassRange);
    std::lock_guard<std::mutex> lock(mutex_);
    if (bytes_ + cost > kLimit) return;
    if (tries_.try_emplace(ranges, std::move(trie)).second) bytes_ += cost;
  }

 private:
  static constexpr std::size_t kLimit = 8u << 20;
  std::mutex mutex_;
  std::unordered_map<std::vector<ClassRange>, std::shared_ptr<const BuiltUtf8Trie>, RangesHash, RangesEqual> tries_;
  std::size_t bytes_ = 0;
};

// Classes this small build faster than a cache lookup pays for.
constexpr std::size_t kCachedFromRanges = 8;

// The view of a built trie, sharing its ownership.
std::shared_ptr<const Utf8Trie> view_of(std::shared_ptr<const BuiltUtf8Trie> built) {
  const Utf8Trie* view = &built->view();
  return std::shared_ptr<const Utf8Trie>(std::move(built), view);
}

}  // namespace

const Utf8Trie* fixed_utf8_trie(const RangeSet& set) {
  for (const FixedUtf8Trie& fixed : kFixedUtf8Tries) {
    if (same_ranges(fixed.ranges, set.ranges())) return &fixed.trie;
  }
  return nullptr;
}

std::shared_ptr<const Utf8Trie> utf8_trie_of(const RangeSet& set) {
  if (set.ranges().size() < kCachedFromRanges) return view_of(std::make_shared<const BuiltUtf8Trie>(set));
  // Fixed tries live as long as the library: their pointers own nothing.
  if (const Utf8Trie* fixed = fixed_utf8_trie(set)) return std::shared_ptr<const Utf8Trie>(std::shared_ptr<const void>(), fixed);
  static TrieCache* cache = new TrieCache();  // never destroyed: patterns may outlive static destruction
  if (std::shared_ptr<const BuiltUtf8Trie> found = cache->find(set.ranges())) return view_of(std::move(found));
  auto built = std::make_shared<const BuiltUtf8Trie>(set);
  cache->offer(set.ranges(), built);
  return view_of(std::move(built));
}

}  // namespace tarnwick::regex
