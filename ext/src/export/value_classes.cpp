// JSON value classes and their schemas (see value_classes.hpp).
#include "export/value_classes.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "export/refusal.hpp"
#include "export/schema_dicts.hpp"
#include "text/spec_text.hpp"

namespace tarnwick::schema_export {
namespace {

// The JSON Schema type name of each class other than float.
constexpr std::array<std::pair<unsigned, const char*>, 6> kTypeNames = {{
    {kNullValue, "null"},
    {kBoolValue, "boolean"},
    {kIntValue, "integer"},
    {kStrValue, "string"},
    {kListValue, "array"},
    {kDictValue, "object"},
}};

py::Owned non_integral_numbers() {
  // Integral document numbers read as int, so the float class is the numbers that are not
  // integers.
  return keywords({{"type", text("number")}, {"not", keywords({{"type", text("integer")}})}});
}

PyTypeObject* python_type(unsigned value_class) {
  // Called with single class bits; kDictValue falls to the default.
  switch (value_class) {
    case kNullValue: return Py_TYPE(Py_None);
    case kBoolValue: return &PyBool_Type;
    case kIntValue: return &PyLong_Type;
    case kFloatValue: return &PyFloat_Type;
    case kStrValue: return &PyUnicode_Type;
    case kListValue: return &PyList_Type;
    default: return &PyDict_Type;
  }
}

// Whether `isinstance` on `cls` is decided by the type's ancestry alone.
int default_instance_test(PyObject* cls) {
  // isinstance follows ancestry alone when the metaclass's __instancecheck__ equals type's own. A
  // non-class answers 0 (refused), and a failed lookup answers -1.
  if (!PyType_Check(cls)) return 0;
  py::Owned own = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(cls)), "__instancecheck__"));
  py::Owned base = py::Owned::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyType_Type), "__instancecheck__"));
  if (!own || !base) return -1;
  return PyObject_RichCompareBool(own.get(), base.get(), Py_EQ);
}

}  // namespace

py::Owned classes_schema(unsigned mask) {
  if ((mask & kAllValues) == kAllValues) return always();
  if (mask == 0) return never();
  // For example, int|float gives one {"type":"number"}, with float adding nothing more. float|str
  // gives anyOf of {"type":"string"} and the non-integral numbers, and int alone gives "integer".
  const bool both_numbers = (mask & kIntValue) && (mask & kFloatValue);
  std::vector<py::Owned> names;
  for (const auto& [value_class, name] : kTypeNames) {
    if (!(mask & value_class)) continue;
    names.push_back(text(value_class == kIntValue && both_numbers ? "number" : name));
  }
  std::vector<py::Owned> alternatives;
  if (names.size() == 1) alternatives.push_back(keywords({{"type", std::move(names[0])}}));
  if (names.size() > 1) alternatives.push_back(keywords({{"type", list_of(std::move(names))}}));
  if ((mask & kFloatValue) && !both_numbers) alternatives.push_back(non_integral_numbers());
  return any_of(std::move(alternatives));
}

int instance_classes(PyObject* cls) {
  const int plain = default_instance_test(cls);
  if (plain < 0) return -1;
  if (plain == 0) {
    refuse("the class " + text::spec_text(cls),
           "its metaclass decides isinstance with its own code, which JSON Schema cannot state");
    return -1;
  }
  unsigned mask = 0;
  // Tries each bit from 1 to 64; 128 is not below kAllValues (127), so the loop stops. For
  // cls=int, bool and int are subtypes, giving 2|4 = 6, and object gives 127.
  for (unsigned value_class = 1; value_class < kAllValues; value_class <<= 1)
    if (PyType_IsSubtype(python_type(value_class), reinterpret_cast<PyTypeObject*>(cls))) mask |= value_class;
  return static_cast<int>(mask);
}

}  // namespace tarnwick::schema_export
