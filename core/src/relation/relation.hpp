// `Relation`: the three answers of every relation question. Subset is a proof,
// NotSubset rests on a known witness, Undecided is neither. Emptiness reuses
// the same values: Subset for "empty", NotSubset for "inhabited".
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick::relation {

enum class Relation : uint8_t { Subset = 0, NotSubset = 1, Undecided = 2 };

inline std::string_view spelling(Relation relation) noexcept {
  switch (relation) {
    case Relation::Subset:
      return "subset";
    case Relation::NotSubset:
      return "not_subset";
    default:
      return "undecided";
  }
}

}  // namespace tarnwick::relation
