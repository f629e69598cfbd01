// `DictFailures`: what the decisions of one explaining call learned about
// the dicts that are not members: for a (Dict node, dict) pair, how many of
// its declared fields, in field order, were found to hold before the
// decision failed.
//
// An explaining walk decides a dict before explaining it, and the decision
// of a dict decides every dict below it up to the first failure. Explaining
// the failed dict then explains the field that failed, whose dict was
// already decided on the way down: without these notes it would be decided
// again, and a chain of nested records would be decided once for every level
// above each record (depth times size). With them, the explanation starts
// at the first field that failed and trusts the decision for the fields
// before it, so each dict is decided once. The dict is held by a strong
// reference, so its address cannot be reused by another dict during the
// call; at most 65,536 pairs are noted, past that dicts are decided again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "ir/node.hpp"
#include "py/owned.hpp"

namespace tarnwick::check {

class DictFailures {
 public:
  static constexpr size_t kMaxNoted = size_t(1) << 16;

  void note(const ir::Node& dict, PyObject* object, uint32_t fields_held) {
    if (notes_.size() >= kMaxNoted) return;
    notes_.try_emplace(Key{dict.first_payload(), dict.second_payload(), object},
                       Note{py::Owned::borrow(object), fields_held});
  }
  // The fields held when the pair was decided, or null if it was not noted.
  const uint32_t* find(const ir::Node& dict, PyObject* object) const {
    auto found = notes_.find(Key{dict.first_payload(), dict.second_payload(), object});
    return found == notes_.end() ? nullptr : &found->second.fields_held;
  }

 private:
  struct Key {
    const void* fields;
    const void* clauses;
    const void* object;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept {
      uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key.object)) * 0x9e3779b97f4a7c15ULL;
      h ^= uint64_t(reinterpret_cast<uintptr_t>(key.fields)) + (h << 6) + (h >> 2);
      h ^= uint64_t(reinterpret_cast<uintptr_t>(key.clauses)) + (h << 6) + (h >> 2);
      return size_t(h);
    }
  };
  struct Note {
    py::Owned object;
    uint32_t fields_held;
  };
  std::unordered_map<Key, Note, KeyHash> notes_;
};

}  // namespace tarnwick::check
