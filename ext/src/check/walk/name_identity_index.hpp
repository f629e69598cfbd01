// `NameIdentityIndex`: the field of a record named by an interned name
// object, found by the object's address. A dict written with a record's
// literal keys holds those very objects, so visiting its entries resolves
// each key with one multiply and (almost always) one compare, in whatever
// order the dict keeps its keys. Built once with the precompute; read-only
// afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "py/python.hpp"

namespace tarnwick::check {

// The slots of a record's name index: a power of two, at least 4, at most
// half of them filled.
inline size_t name_slot_count(size_t names) noexcept {
  size_t capacity = 4;
  while (capacity < names * 2) capacity *= 2;
  return capacity;
}

class NameIdentityIndex {
 public:
  // Indexes `names` (field order); the objects stay owned by the caller.
  void build(const std::vector<PyObject*>& names) {
    const size_t capacity = name_slot_count(names.size());
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - unsigned(__builtin_ctzll(capacity));
    for (uint32_t field = 0; field < names.size(); ++field) {
      size_t i = slot_of(names[field]);
      while (slots_[i].name) i = (i + 1) & mask_;
      slots_[i] = Slot{names[field], field};
    }
  }

  // The field whose name is `key` itself, or -1.
  int64_t field_of(const PyObject* key) const noexcept {
    if (slots_.empty()) return -1;
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.name == key) return slot.field;
      if (!slot.name) return -1;
    }
  }

 private:
  struct Slot {
    const PyObject* name = nullptr;
    uint32_t field = 0;
  };

  size_t slot_of(const PyObject* key) const noexcept {
    return size_t((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
};

}  // namespace tarnwick::check
