// Encoding field names, with the per-thread cache of their texts.
#include "frontend/records/field_name.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "frontend/refusal.hpp"

namespace tarnwick::frontend {
namespace {

// A slot remembers the last name object that hashed there and its text. The
// object is only a hint (it may be gone and its address reused): a hit needs
// the text to equal the name's encoding too, so a stale slot is harmless.
struct CachedName {
  const void* name = nullptr;
  ir::Text text;
};

constexpr size_t kCacheSlots = 256;
thread_local std::array<CachedName, kCacheSlots> name_cache;

size_t slot_of(const void* name) {
  auto bits = reinterpret_cast<uintptr_t>(name);
  return (bits >> 4 ^ bits >> 12) & (kCacheSlots - 1);
}

}  // namespace

std::optional<std::string_view> field_name_text(PyObject* name) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(name, &size);
  if (utf8) return std::string_view(utf8, size_t(size));
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return std::nullopt;
  PyErr_Clear();
  return raise_message(PyExc_ValueError,
                       "a record key must be valid Unicode; a field name cannot contain a lone "
                       "surrogate");
}

ir::Text field_text(PyObject* name, std::string_view utf8) {
  CachedName& slot = name_cache[slot_of(name)];
  if (slot.name == name && ir::view(slot.text) == utf8) return slot.text;
  ir::Text text = ir::make_text(utf8);
  slot.name = name;
  slot.text = text;
  return text;
}

ir::Field make_field(PyObject* name, std::string_view utf8, ir::Node node, bool required) {
  return ir::Field{field_text(name, utf8), std::move(node), required};
}

}  // namespace tarnwick::frontend
