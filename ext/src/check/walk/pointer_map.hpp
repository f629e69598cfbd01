// `PointerMap`: a small open-addressing hash table keyed by the address of a
// shared schema payload. The precompute tables are read on every container
// check, so a lookup is one multiply, a shift and (almost always) one probe;
// the table is built once and never changes afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnwick::check {

template <typename T>
class PointerMap {
 public:
  // The entry for `key`, or null.
  const T* find(const void* key) const noexcept {
    if (slots_.empty() || !key) return nullptr;
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.key == key) return &slot.value;
      if (!slot.key) return nullptr;
    }
  }

  T* find(const void* key) noexcept { return const_cast<T*>(std::as_const(*this).find(key)); }

  // Inserts `value` unless `key` is present; returns the entry either way.
  T& insert(const void* key, T value) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == key) return slot.value;
      if (!slot.key) {
        slot.key = key;
        slot.value = std::move(value);
        ++count_;
        return slot.value;
      }
    }
  }

  bool contains(const void* key) const noexcept { return find(key) != nullptr; }

  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const Slot& slot : slots_)
      if (slot.key) visit(slot.value);
  }

 private:
  struct Slot {
    const void* key = nullptr;
    T value{};
  };

  size_t slot_of(const void* key) const noexcept {
    uint64_t bits = reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
    return size_t(bits >> shift_);
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    size_t capacity = old.empty() ? 8 : old.size() * 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - __builtin_ctzll(capacity);
    count_ = 0;
    for (Slot& slot : old)
      if (slot.key) insert(slot.key, std::move(slot.value));
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t count_ = 0;
};

}  // namespace tarnwick::check
