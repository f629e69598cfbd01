// The classes of values a parsed JSON document shows to a check — None,
// bool, int, float, str, list and dict — and the JSON Schema of any set of
// them. JSON Schema compares numbers by value, so a document number with an
// integral value is an "integer" however it is written; the export reads
// such numbers as `int` (the one difference from `is_valid_json`, which
// reads `1.0` as a float), so `float` becomes the non-integral numbers.
#pragma once

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::schema_export {

enum ValueClass : unsigned {
  kNullValue = 1u << 0,
  kBoolValue = 1u << 1,
  kIntValue = 1u << 2,
  kFloatValue = 1u << 3,
  kStrValue = 1u << 4,
  kListValue = 1u << 5,
  kDictValue = 1u << 6,
  kAllValues = (1u << 7) - 1,
};

// The schema accepting exactly the documents whose value class is in `mask`.
py::Owned classes_schema(unsigned mask);

// The value classes whose Python type is a subclass of `cls`, for a class
// whose instance test is the default one (no metaclass `__instancecheck__`);
// -1 with ValueError naming the class otherwise.
int instance_classes(PyObject* cls);

}  // namespace tarnwick::schema_export
