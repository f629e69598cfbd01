// KeyCache: the `str` objects made for object keys during one parse, so a key
// that repeats across a document's records (the common shape of JSON data) is
// built once and then shared. Direct-mapped and small: a slot holds the last
// short ASCII key that hashed to it, a collision simply replaces it. Only short
// ASCII keys are kept, since their UTF-8 bytes are the string's own data and
// the comparison is one memcmp. The cache lives for one parse and owns a
// reference to every key it holds, so it needs no locking and leaks nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "py/python.hpp"

namespace tarnwick::json {

class KeyCache {
 public:
  static constexpr std::size_t kMaxKeyLength = 64;

  KeyCache() = default;
  KeyCache(const KeyCache&) = delete;
  KeyCache& operator=(const KeyCache&) = delete;
  ~KeyCache() {
    if (!slots_) return;
    for (PyObject* key : *slots_) Py_XDECREF(key);
  }

  static bool cacheable(std::string_view text, bool ascii) noexcept {
    return ascii && text.size() <= kMaxKeyLength;
  }

  // A new reference to the cached `str` equal to `text` (a cacheable ASCII
  // text), making it on a miss; null with an exception set on failure.
  PyObject* get(std::string_view text) {
    if (!slots_) {
      slots_.reset(new (std::nothrow) Slots{});
      if (!slots_) return PyErr_NoMemory();
    }
    PyObject*& slot = (*slots_)[slot_of(text)];
    if (slot && static_cast<std::size_t>(PyUnicode_GET_LENGTH(slot)) == text.size() &&
        std::memcmp(PyUnicode_DATA(slot), text.data(), text.size()) == 0) {
      return Py_NewRef(slot);
    }
    PyObject* key = make_ascii(text);
    if (!key) return nullptr;
    Py_XSETREF(slot, Py_NewRef(key));
    return key;
  }

  // An ASCII `str` holding a copy of `text` (a new reference). A text of one
  // character is the interpreter's shared string for it, as `str` itself
  // makes it, so short codes and flags allocate nothing.
  static PyObject* make_ascii(std::string_view text) {
    if (text.size() == 1) return PyUnicode_FromOrdinal(static_cast<unsigned char>(text[0]));
    PyObject* string = PyUnicode_New(static_cast<Py_ssize_t>(text.size()), 127);
    if (string && !text.empty()) std::memcpy(PyUnicode_DATA(string), text.data(), text.size());
    return string;
  }

 private:
  static constexpr std::size_t kSlots = 512;
  using Slots = std::array<PyObject*, kSlots>;

  // Mixes the length and the first and last (up to) eight bytes.
  static std::size_t slot_of(std::string_view text) noexcept {
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = text.size();
    std::memcpy(&head, text.data(), n < 8 ? n : 8);
    if (n > 8) std::memcpy(&tail, text.data() + (n < 16 ? 8 : n - 8), n < 16 ? n - 8 : 8);
    std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
    return static_cast<std::size_t>(mixed >> 55) & (kSlots - 1);
  }

  std::unique_ptr<Slots> slots_;
};

}  // namespace tarnwick::json
