// validate_json, load and is_valid_json: membership of a JSON document.
// `is_valid_json` parses into the native tree and runs the walk on its nodes
// in Decide mode, building Python objects only for the leaves a check hands
// to the interpreter. `load` parses into Python objects (no intermediate
// tree) and runs the walk on them exactly as `validate` does. `validate_json`
// returns nothing, so it decides a member as `is_valid_json` does and makes
// Python objects only to explain a non-member, as `load` would.
#include "validator/json_checking.hpp"

#include <cstring>

#include "check/walk/run.hpp"
#include "json/json_input.hpp"
#include "json/load.hpp"
#include "json/native_document.hpp"
#include "json/walk/json_node.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "validator/checking.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// `fail_fast`: a bool, or a NumPy boolean scalar through its truth value.
int read_fail_fast(PyObject* argument, const char* method) {
  if (PyBool_Check(argument)) return argument == Py_True;
  const char* type_name = Py_TYPE(argument)->tp_name;
  if (std::strcmp(type_name, "numpy.bool_") == 0 || std::strcmp(type_name, "numpy.bool") == 0)
    return PyObject_IsTrue(argument);
  PyErr_Format(PyExc_TypeError, "%s() argument 'fail_fast' must be bool, not %.200s", method, type_name);
  return -1;
}

// Binds (data, /, *, fail_fast=False); returns fail_fast, or -1 with a TypeError.
int bind_data(const char* method, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  if (nargs != 1) {
    if (nargs == 0) PyErr_Format(PyExc_TypeError, "%s() missing required argument 'data' (pos 1)", method);
    else PyErr_Format(PyExc_TypeError, "%s() takes exactly 1 positional argument (%zd given)", method, nargs);
    return -1;
  }
  int fail_fast = 0;
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t i = 0; i < keywords; ++i) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, i);
    if (PyUnicode_CompareWithASCIIString(name, "fail_fast") != 0) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", method, name);
      return -1;
    }
    fail_fast = read_fail_fast(args[nargs + i], method);
    if (fail_fast < 0) return -1;
  }
  return fail_fast;
}

// The parsed and checked document: a new reference, or null with an error set.
PyObject* load_checked(PyObject* self, PyObject* data, bool fail_fast) {
  py::Owned value = py::Owned::steal(json::load_python(data));
  if (!value || validate_object(self, value.get(), fail_fast) < 0) return nullptr;
  return value.release();
}

// 1 a member, 0 not (including input that is not a document), -1 with a
// fatal exception set.
int json_member(PyObject* self, PyObject* data) {
  const json::JsonInput input = json::read_json_input(data);
  if (input.status == json::JsonInput::Status::kError) return -1;
  if (input.status != json::JsonInput::Status::kBytes) return 0;
  const json::NativeDocument parsed = json::parse_to_native(input.bytes);
  if (parsed.failed) return -1;
  if (!parsed.document) return 0;
  const check::Precompute* precompute = precompute_of(self);
  if (!precompute) return -1;
  return check::run_walk(schema_of(self), precompute, json::JsonNode{&parsed.document->root()},
                         check::WalkMode::Decide)
      .member;
}

// A member is decided on the native tree, with no Python objects at all (the
// two routes reach the same decision for every document); only input that is
// not a member is parsed into objects, whose walk explains it, or which
// raise the TypeError or the "json_invalid" error.
PyObject* validate_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  const int fail_fast = bind_data("validate_json", args, nargs, kwnames);
  if (fail_fast < 0) return nullptr;
  return py::no_exceptions(
      [&]() -> PyObject* {
        const int member = json_member(self, args[0]);
        if (member < 0) return nullptr;
        if (member == 0) {
          py::Owned value = py::Owned::steal(load_checked(self, args[0], fail_fast == 1));
          if (!value) return nullptr;
        }
        Py_RETURN_NONE;
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* load(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  const int fail_fast = bind_data("load", args, nargs, kwnames);
  if (fail_fast < 0) return nullptr;
  return py::no_exceptions([&] { return load_checked(self, args[0], fail_fast == 1); },
                           static_cast<PyObject*>(nullptr));
}

PyObject* is_valid_json(PyObject* self, PyObject* data) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        const int member = json_member(self, data);
        if (member < 0) return nullptr;
        return Py_NewRef(member ? Py_True : Py_False);
      },
      static_cast<PyObject*>(nullptr));
}

constexpr const char* kValidateJsonDoc =
    "validate_json($self, data, /, *, fail_fast=False)\n--\n\n"
    "Validate a JSON document, parsing it in the native layer.\n\n"
    "Parsing runs in the native layer, faster than the standard library, and\n"
    "the parsed value runs the same validation walk as a native object: the\n"
    "decision and the errors are those `validate` reaches on the parsed\n"
    "object, and `fail_fast` behaves as it does for `validate`.\n\n"
    "Args:\n"
    "    data: The JSON document, as `str` or `bytes`.\n"
    "    fail_fast: Stop at the first failure instead of aggregating every\n"
    "        independent failure into the error.\n\n"
    "Returns:\n"
    "    `None` if the document is a member.\n\n"
    "Raises:\n"
    "    ValidationError: If the JSON is malformed or undecodable (code\n"
    "        `json_invalid`) or the parsed value is not a member.\n"
    "    TypeError: If `data` is not `str` or `bytes`.";

constexpr const char* kLoadDoc =
    "load($self, data, /, *, fail_fast=False)\n--\n\n"
    "Validate a JSON document and return the parsed value.\n\n"
    "Like `validate_json`, but returns the parsed Python object, so a caller\n"
    "that needs the data does not parse it again.\n\n"
    "Args:\n"
    "    data: The JSON document, as `str` or `bytes`.\n"
    "    fail_fast: Stop at the first failure instead of aggregating every\n"
    "        independent failure into the error.\n\n"
    "Returns:\n"
    "    The parsed Python object, once it is confirmed a member of the set.\n\n"
    "Raises:\n"
    "    ValidationError: If the JSON is malformed or undecodable (code\n"
    "        `json_invalid`) or the parsed value is not a member.\n"
    "    TypeError: If `data` is not `str` or `bytes`.";

constexpr const char* kIsValidJsonDoc =
    "is_valid_json($self, data, /)\n--\n\n"
    "Whether a JSON document parses and is a member of the schema's set.\n\n"
    "Malformed or undecodable JSON, or input that is neither `str` nor\n"
    "`bytes`, is not a member and returns `False`; the raising entries report\n"
    "the same undecodable input as a structured `json_invalid` error. The\n"
    "document is validated in place against the parsed value, with no\n"
    "intermediate Python objects for the structure it walks. It raises only if\n"
    "a membership comparison raises a fatal interpreter signal.\n\n"
    "Args:\n"
    "    data: The JSON document, as `str` or `bytes`.\n\n"
    "Returns:\n"
    "    `True` if the document parses and is a member, else `False`.\n\n"
    "Raises:\n"
    "    BaseException: A fatal interpreter signal raised during the check.";

PyMethodDef methods[] = {
    {"validate_json", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(validate_json)),
     METH_FASTCALL | METH_KEYWORDS, kValidateJsonDoc},
    {"load", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(load)), METH_FASTCALL | METH_KEYWORDS,
     kLoadDoc},
    {"is_valid_json", is_valid_json, METH_O, kIsValidJsonDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMethodDef* json_checking_methods() { return methods; }

}  // namespace tarnwick::validator
