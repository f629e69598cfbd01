// `NameHashIndex`: the field of a record named by an exact str that equals
// one of its names without being that name object (as the keys `json.loads`
// makes): found by the str's hash, which the str caches once a dict has
// hashed it, and confirmed by one comparison of the stored text. So a key
// costs about as much for a record of three fields as for one of thirty.
// Built once with the precompute; read-only afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "check/walk/name_identity_index.hpp"
#include "py/python.hpp"

namespace tarnwick::check {

// Whether `key` is an exact str with the same text as the interned name:
// what a dict lookup would find for an exact str key.
inline bool same_exact_text(PyObject* name, PyObject* key) noexcept {
  if (!PyUnicode_CheckExact(key)) return false;
  const Py_ssize_t length = PyUnicode_GET_LENGTH(key);
  if (length != PyUnicode_GET_LENGTH(name) || PyUnicode_KIND(key) != PyUnicode_KIND(name)) return false;
  return std::memcmp(PyUnicode_DATA(key), PyUnicode_DATA(name), size_t(length) * PyUnicode_KIND(key)) == 0;
}

class NameHashIndex {
 public:
  // Indexes `names` (interned str objects, field order), which stay owned by
  // the caller. Hashing a str runs no user code and cannot fail.
  void build(const std::vector<PyObject*>& names) {
    slots_.assign(name_slot_count(names.size()), Slot{});
    mask_ = slots_.size() - 1;
    for (uint32_t field = 0; field < names.size(); ++field) {
      const Py_hash_t hash = PyObject_Hash(names[field]);
      size_t i = size_t(hash) & mask_;
      while (slots_[i].name) i = (i + 1) & mask_;
      slots_[i] = Slot{names[field], hash, field};
    }
  }

  // The field whose name has the text of `key`, an exact str, or -1.
  int64_t field_of(PyObject* key) const noexcept {
    if (slots_.empty()) return -1;
    const Py_hash_t hash = PyObject_Hash(key);
    for (size_t i = size_t(hash) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.name) return -1;
      if (slot.hash == hash && same_exact_text(slot.name, key)) return slot.field;
    }
  }

 private:
  struct Slot {
    PyObject* name = nullptr;
    Py_hash_t hash = 0;
    uint32_t field = 0;
  };

  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace tarnwick::check
