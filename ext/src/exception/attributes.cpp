// Building the documented attributes from violations.
#include "exception/attributes.hpp"

#include <string>

#include "errors/message.hpp"
#include "errors/path_tuple.hpp"
#include "py/owned.hpp"
#include "py/tuple_of.hpp"

namespace tarnwick::exception {

namespace {

// Pairs an attribute's Python name with its enum value. The one table then drives both lookup by
// name and the keys of each `errors` item.
struct Named {
  const char* name;
  Attribute attribute;
};

// In the order an item of `errors` lists them (which is also the order the
// reduce hook reads them, with `errors` last).
constexpr Named kItemFields[] = {
    {"code", Attribute::Code},         {"path", Attribute::Path},   {"message", Attribute::Message},
    {"expected", Attribute::Expected}, {"value", Attribute::Value},
};

// Violation texts are held as UTF-8. "replace" keeps a malformed byte from failing the attribute.
PyObject* text_object(const std::string& text) {
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

// One scalar attribute of one violation.
PyObject* field_of(Attribute attribute, const errors::Violation& violation) {
  switch (attribute) {
    case Attribute::Code: return PyUnicode_FromString(violation.code);
    case Attribute::Path: return errors::path_tuple(violation.path);
    case Attribute::Message: return text_object(errors::message_line(violation));
    case Attribute::Expected: return text_object(violation.expected);
    case Attribute::Value: return text_object(violation.value);
    // `Errors` spans all violations, so it has no value for a single one. Reaching this case sets
    // SystemError; `build_attribute` avoids it by handling `Errors` first.
    case Attribute::Errors: break;
  }
  PyErr_SetString(PyExc_SystemError, "tarnwick: errors is not a field of one violation");
  return nullptr;
}

// Returns a new dict with the five keys in `kItemFields` order. On any failed field or insertion,
// `Owned` drops the partly built dict and null is returned.
PyObject* error_item(const errors::Violation& violation) {
  py::Owned item = py::Owned::steal(PyDict_New());
  if (!item) return nullptr;
  for (const Named& field : kItemFields) {
    py::Owned value = py::Owned::steal(field_of(field.attribute, violation));
    if (!value) return nullptr;
    if (PyDict_SetItemString(item.get(), field.name, value.get()) < 0) return nullptr;
  }
  return item.release();
}

PyObject* error_items(std::span<const errors::Violation> violations) {
  return py::tuple_of(violations, error_item);
}

}  // namespace

std::optional<Attribute> attribute_named(PyObject* name) {
  // "errors" is tested on its own because `kItemFields` lists only the five per-violation fields.
  if (PyUnicode_CompareWithASCIIString(name, "errors") == 0) return Attribute::Errors;
  for (const Named& field : kItemFields) {
    if (PyUnicode_CompareWithASCIIString(name, field.name) == 0) return field.attribute;
  }
  return std::nullopt;
}

PyObject* empty_attribute(Attribute attribute) {
  // Example: with no failures behind an error, `err.path` and `err.errors` read as `()` and
  // `err.code` reads as "".
  if (attribute == Attribute::Path || attribute == Attribute::Errors) return PyTuple_New(0);
  return PyUnicode_FromStringAndSize("", 0);
}

PyObject* build_attribute(Attribute attribute, std::span<const errors::Violation> violations) {
  if (attribute == Attribute::Errors) return error_items(violations);
  // Scalars come from the first violation. An empty span uses the fallback violation instead, so a
  // scalar is still built from a real violation.
  return field_of(attribute, violations.empty() ? errors::fallback_violation() : violations.front());
}

}  // namespace tarnwick::exception
