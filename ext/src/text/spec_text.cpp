// Bounded texts of Python objects for messages. Containers go through one
// shared `reprlib.Repr` (created on first use) so that a large or deeply
// nested value is abbreviated before its text is built in full.
#include "text/spec_text.hpp"

#include <utility>

#include "errors/fatal.hpp"
#include "errors/text.hpp"
#include "errors/utf8.hpp"
#include "py/once_cell.hpp"

namespace tarnwick::text {

namespace {

py::OnceCell<PyObject*> shared_repr;  // never released: it lives as long as the process

bool make_shared_repr(PyObject*& out) {
  static const std::pair<const char*, long> kLimits[] = {
      {"maxlevel", 12},    {"maxtuple", 32},  {"maxlist", 32},   {"maxarray", 32},
      {"maxdict", 32},     {"maxset", 32},    {"maxfrozenset", 32}, {"maxdeque", 32},
      {"maxstring", 80},   {"maxlong", 80},   {"maxother", 80},
  };
  py::Owned module = py::Owned::steal(PyImport_ImportModule("reprlib"));
  if (!module) return false;
  py::Owned instance = py::Owned::steal(PyObject_CallMethod(module.get(), "Repr", nullptr));
  if (!instance) return false;
  for (const auto& [name, limit] : kLimits) {
    py::Owned value = py::Owned::steal(PyLong_FromLong(limit));
    if (!value || PyObject_SetAttrString(instance.get(), name, value.get()) < 0) return false;
  }
  out = instance.release();
  return true;
}

bool is_builtin_container(PyObject* spec) {
  return PyAnySet_Check(spec) || PyList_Check(spec) || PyTuple_Check(spec) || PyDict_Check(spec);
}

// The shared Repr's rendering, or null with an exception set.
PyObject* abbreviated_repr(PyObject* spec) {
  PyObject** repr = shared_repr.get(make_shared_repr);
  if (!repr) return nullptr;
  // One argument passed as such: a format-built call would spread a tuple
  // spec into several arguments.
  py::Owned method = py::Owned::steal(PyUnicode_InternFromString("repr"));
  if (!method) return nullptr;
  return PyObject_CallMethodOneArg(*repr, method.get(), spec);
}

}  // namespace

std::string spec_text(PyObject* spec, py::Owned& pending) {
  py::Owned text;
  if (is_builtin_container(spec)) {
    text = py::Owned::steal(abbreviated_repr(spec));
    // An ordinary failure falls back to plain repr; a fatal one ends here,
    // so an interrupt is reported rather than lost.
    if (!text && errors::fold_exception(pending)) return std::string(errors::kUnrepresentable);
  }
  if (!text) text = py::Owned::steal(PyObject_Repr(spec));
  if (text && !PyUnicode_CheckExact(text.get())) text = py::Owned::steal(PyObject_Str(text.get()));
  if (!text) {
    errors::fold_exception(pending);
    return std::string(errors::kUnrepresentable);
  }
  return errors::cut_text(errors::utf8_text(text.get()));
}

std::string spec_text(PyObject* spec) {
  py::Owned discarded;
  return spec_text(spec, discarded);
}

}  // namespace tarnwick::text
