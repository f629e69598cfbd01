// `KeyOrderHints`: for records whose objects are read key by key (JSON
// objects), the field that followed each field in the last object checked
// against the same record. The objects of one document usually spell their
// keys in one order, so with the hint a key finds its field with one
// comparison, although a record keeps its fields sorted by name; a record's
// optional field costs one missed guess where it is absent. Only a hint: a
// guess is confirmed by comparing the names, and a wrong one costs a search.
// A few records are remembered at once, so nested records do not evict each
// other's hints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwick::check {

class KeyOrderHints {
 public:
  static constexpr size_t kFields = 16;  // records with more fields are not hinted
  static constexpr uint8_t kUnknown = 0xFF;

  // The hints of one record: by the previous key's field plus one (0 before
  // the first key), the field expected next.
  struct Record {
    const void* record = nullptr;
    std::array<uint8_t, kFields + 1> next_after{};
  };

  // The hints of `record` (identified by its field array), made afresh when
  // its slot held another record.
  Record& of(const void* record) noexcept {
    Record& slot = records_[(reinterpret_cast<uintptr_t>(record) >> 4) % kRecords];
    if (slot.record != record) {
      slot.record = record;
      slot.next_after.fill(kUnknown);
    }
    return slot;
  }

 private:
  static constexpr size_t kRecords = 8;
  std::array<Record, kRecords> records_{};
};

}  // namespace tarnwick::check
