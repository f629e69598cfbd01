// `MappingAtom`: the Atom of the dict component — a union of conjuncts,
// possibly complemented. A conjunct constrains a dict three ways at once:
//   - explicit keys (None, bool, 64-bit int, str or bytes constants), each
//     required or optional, with the Descriptor its value must lie in;
//   - one entry per hashable key kind (None, bool, int, float, str, bytes,
//     tuple, frozenset, other) governing every key of that kind that is not
//     explicit — an entry holding no value forbids such keys;
//   - existentials, made only by complements: some key of a kind, outside
//     a set of constants, has a value in a Descriptor.
// Labels are Descriptors (null: any value).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "descr/describer.hpp"
#include "descr/descriptor_ref.hpp"

namespace tarnwick::descr {

struct KeyConstant {
  enum class Tag : uint8_t { None, Bool, Int, Str, Bytes };
  Tag tag = Tag::None;
  int64_t integer = 0;  // Bool (0 or 1), Int
  std::string bytes;    // Str (UTF-8), Bytes
  // The key kind index (see kKeyKinds) the constant belongs to.
  int kind() const;
  friend auto operator<=>(const KeyConstant&, const KeyConstant&) = default;
  friend bool operator==(const KeyConstant&, const KeyConstant&) = default;
};

// Key kinds in order: None, bool, int, float, str, bytes, tuple, frozenset, other.
inline constexpr int kKeyKinds = 9;
enum KeyKind : int { kKeyNone, kKeyBool, kKeyInt, kKeyFloat, kKeyStr, kKeyBytes, kKeyTuple, kKeyFrozenSet, kKeyOther };

struct KeyEntry {
  DescriptorRef value;  // null: any value
  bool optional = true;
};

struct Existential {
  int kind = 0;
  DescriptorRef value;
  std::vector<KeyConstant> excluded;
};

struct MappingConjunct {
  std::map<KeyConstant, KeyEntry> keys;
  std::array<KeyEntry, kKeyKinds> kinds;  // default: any value, optional
  std::vector<Existential> existentials;
};

struct MappingAtom {
  std::vector<MappingConjunct> conjuncts;
  bool complemented = false;

  static MappingAtom full() { return MappingAtom{{MappingConjunct{}}, false}; }
  std::optional<MappingAtom> complement() const { return MappingAtom{conjuncts, !complemented}; }
  Answer inhabited() const;
};

std::optional<MappingAtom> join(const MappingAtom& a, const MappingAtom& b);
std::optional<MappingAtom> meet(const MappingAtom& a, const MappingAtom& b);
bool equal(const MappingAtom& a, const MappingAtom& b);
// Puts a single built conjunct in normal form (fails past the conjunct cap).
std::optional<MappingAtom> normalised(std::vector<MappingConjunct> conjuncts);

}  // namespace tarnwick::descr
