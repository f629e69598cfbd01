// Reading a JSON object as the dict it denotes, against a list of declared
// names (a record's fields): the dict keeps the later pair of a repeated key,
// so each declared name's value is its last pair's, and each other key is
// read once, on its last pair.
//
// One pass over the pairs asks `field_of` once per pair, so the work is
// linear in the pairs whatever the number of declared names; the other keys'
// twins are then found by a scan when there are few of them and by a hash
// map otherwise.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/value.hpp"

namespace tarnwick::json {

// What to do with a pair whose key is not declared.
enum class OtherKeys {
  kRefused,   // the object is refused at once (a closed record)
  kIgnored,   // passed over (a record open to any value)
  kGathered,  // gathered for the caller to check
};

// Up to this many gathered pairs, twins are found by scanning.
inline constexpr std::size_t kOtherPairsScannedForTwins = 8;

// Keeps in `pairs` only the last pair of each key, in the order of those
// last pairs in the document.
inline void keep_last_of_each_key(std::vector<const JsonMember*>& pairs) {
  std::size_t kept = 0;
  if (pairs.size() <= kOtherPairsScannedForTwins) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      bool later_twin = false;
      for (std::size_t j = i + 1; j < pairs.size() && !later_twin; ++j) later_twin = pairs[j]->key == pairs[i]->key;
      if (!later_twin) pairs[kept++] = pairs[i];
    }
  } else {
    std::unordered_map<std::string_view, std::size_t> last_of;  // key -> position of its last pair
    last_of.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) last_of[pairs[i]->key] = i;
    for (std::size_t i = 0; i < pairs.size(); ++i)
      if (last_of[pairs[i]->key] == i) pairs[kept++] = pairs[i];
  }
  pairs.resize(kept);
}

// Puts each declared name's last value in `slots` (indexed by field; slots
// left as they were for names without a pair) and, with OtherKeys::kGathered,
// the last pair of each other key in `others`. `field_of(key)` is the field
// a key names, or -1. Returns false only when a key is not
// declared and such keys are refused.
template <class FieldOf>
bool read_object_pairs(std::span<const JsonMember> members, FieldOf&& field_of, const JsonValue** slots,
                       OtherKeys other_keys, std::vector<const JsonMember*>& others) {
  for (const JsonMember& member : members) {
    const std::ptrdiff_t field = field_of(member.key);
    if (field >= 0) {
      slots[field] = &member.value;
    } else if (other_keys == OtherKeys::kRefused) {
      return false;
    } else if (other_keys == OtherKeys::kGathered) {
      others.push_back(&member);
    }
  }
  if (!others.empty()) keep_last_of_each_key(others);
  return true;
}

}  // namespace tarnwick::json
