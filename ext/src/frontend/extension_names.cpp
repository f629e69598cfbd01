// Reading the `typing_extensions` twins from an already imported module.
#include "frontend/extension_names.hpp"

#include "py/once_cell.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

py::OnceCell<ExtensionNames> cell;  // references kept for the life of the process

// Optional attribute: a strong reference or null, any exception discarded.
PyObject* optional_attribute(PyObject* module, const char* name) {
  PyObject* value = PyObject_GetAttrString(module, name);
  if (!value) PyErr_Clear();
  return value;
}

}  // namespace

const ExtensionNames* extension_names() {
  if (const ExtensionNames* ready = cell.peek()) return ready;
  py::Owned name = py::Owned::steal(PyUnicode_FromString("typing_extensions"));
  py::Owned module = name ? py::Owned::steal(PyImport_GetModule(name.get())) : py::Owned();
  if (!module) {
    PyErr_Clear();
    return nullptr;
  }
  return cell.get([&](ExtensionNames& names) {
    names.required = optional_attribute(module.get(), "Required");
    names.not_required = optional_attribute(module.get(), "NotRequired");
    names.read_only = optional_attribute(module.get(), "ReadOnly");
    names.unpack = optional_attribute(module.get(), "Unpack");
    names.no_extra_items = optional_attribute(module.get(), "NoExtraItems");
    return true;
  });
}

bool is_typing_name(PyObject* object, PyObject* typing_entry, PyObject* ExtensionNames::*member) {
  if (typing_entry && object == typing_entry) return true;
  const ExtensionNames* twins = extension_names();
  return twins && twins->*member && object == twins->*member;
}

}  // namespace tarnwick::frontend
