// The marker attribute table: how the frontend reads the attributes of an
// `Annotated` metadata item by duck typing, as the markers of the
// `annotated_types` package spell them, without importing that package.
//
// Probing ten attribute names on every item would be slow, so what a class
// offers is probed once and kept in a process-wide table keyed by the class:
// which of the names the class itself has, whether it has `__getattr__`, and
// whether its instances carry a `__dict__` (decided from the first instance
// met). An attribute is then read with `getattr` when the class has it or
// has `__getattr__`, from the instance dict when instances have one, and is
// otherwise absent. The table stops growing at 256 classes, so a program
// that makes classes on the fly cannot grow it without limit; items of
// further classes are probed afresh each time.
#pragma once

#include <cstdint>

#include "py/python.hpp"

namespace tarnwick::frontend {

enum class MarkerAttribute : uint8_t {
  Pattern,
  Flags,
  Ge,
  Gt,
  Le,
  Lt,
  MinLength,
  MaxLength,
  MultipleOf,
  Func,
};

inline constexpr int kMarkerTableCapacity = 256;

// What one class offers, as the table keeps it.
class MarkerClass {
 public:
  MarkerClass() = default;
  explicit MarkerClass(uint32_t bits) : bits_(bits) {}
  uint32_t bits() const noexcept { return bits_; }

  // Reads `item.<attribute>` by the rules above: 1 with `value` set (a new
  // reference), 0 when absent, -1 with an exception set.
  int read(PyObject* item, MarkerAttribute attribute, PyObject** value) const;

 private:
  uint32_t bits_ = 0;
};

// The entry for `item`'s class, probing the class on first meeting; false
// with an exception set if the table cannot be reached.
bool marker_class_of(PyObject* item, MarkerClass& entry);

// The attribute's Python name ("ge", "min_length", ...).
const char* marker_attribute_name(MarkerAttribute attribute);

}  // namespace tarnwick::frontend
