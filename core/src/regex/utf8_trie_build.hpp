// Building the UTF-8 trie of a code-point class at run time (for the classes
// the cache does not hold yet) and at build time (for the fixed classes,
// whose tries are compiled into the library).
#pragma once

#include <vector>

#include "regex/range_set.hpp"
#include "regex/utf8_trie.hpp"

namespace tarnwick::regex {

// A trie with the storage its view refers to. Not copyable: the view points
// into the vectors.
class BuiltUtf8Trie {
 public:
  // `set` must not be empty. Throws std::bad_alloc.
  explicit BuiltUtf8Trie(const RangeSet& set);
  BuiltUtf8Trie(const BuiltUtf8Trie&) = delete;
  BuiltUtf8Trie& operator=(const BuiltUtf8Trie&) = delete;

  const Utf8Trie& view() const { return view_; }
  std::size_t bytes() const;

 private:
  std::vector<Utf8Trie::Edge> edges_;
  std::vector<Utf8Trie::Span> edges_of_node_;
  Utf8Trie view_;
};

}  // namespace tarnwick::regex
