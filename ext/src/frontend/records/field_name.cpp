// Encoding field names, with the per-thread cache of their texts.
#include "frontend/records/field_name.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "frontend/refusal.hpp"

namespace tarnwick::frontend {
namespace {

// A text is remembered in one of two slots chosen by the address of the name
// object it was read from. The address is only a hint (the object may be gone
// and its address reused): a hit needs the text to equal the name's encoding
// too, so a stale or colliding slot only costs a miss. Two ways keep a
// record's names from evicting each other.
constexpr size_t kCacheSlots = 1024;
thread_local std::array<ir::Text, kCacheSlots> name_cache;

size_t slot_of(const PyObject* name) {
  auto bits = reinterpret_cast<uintptr_t>(name);
  return (bits >> 4 ^ bits >> 14) & (kCacheSlots - 1);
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
  size_t first = slot_of(name);
  for (size_t way : {first, first ^ 1}) {
    ir::Text& slot = name_cache[way];
    if (slot && ir::view(slot) == utf8) return slot;
  }
  ir::Text& victim = name_cache[name_cache[first] ? first ^ 1 : first];
  victim = ir::make_text(utf8);
  return victim;
}

ir::Field make_field(PyObject* name, std::string_view utf8, ir::Node node, bool required) {
  return ir::Field{field_text(name, utf8), std::move(node), required};
}

}  // namespace tarnwick::frontend
