// validate_json, load and is_valid_json: membership of a JSON document.
//
// `is_valid_json` and `validate_json` first try to decide the document in
// the scan itself (json/stream/stream_check.hpp), and a member is done.
// Otherwise, and for `load`, all three parse into the native tree and run
// the walk on its nodes in Decide mode, building Python objects only for the
// leaves a check hands to the interpreter; the routes reach the same
// decision for every document, so this is the answer. For a member,
// `is_valid_json` and `validate_json` are done, and `load` converts the tree
// into the objects it returns: deciding first costs less than checking
// objects afterwards, and a tree converts faster than text parses. Only
// input that is not a member takes the other route: the Python builder makes
// the objects straight from the text and the walk explains them exactly as
// `validate` would, or the input is refused with TypeError or the
// "json_invalid" error.
#include "validator/json_checking.hpp"

#include "check/walk/run.hpp"
#include "json/json_input.hpp"
#include "json/load.hpp"
#include "json/native_document.hpp"
#include "json/stream/stream_check.hpp"
#include "json/to_python.hpp"
#include "json/walk/json_node.hpp"
#include "py/collector_pause.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "validator/checking.hpp"
#include "validator/checking_arguments.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// The parsed and checked document: a new reference, or null with an error set.
PyObject* load_checked(PyObject* self, PyObject* data, bool fail_fast) {
  py::Owned value = py::Owned::steal(json::load_python(data));
  if (!value || validate_object(self, value.get(), fail_fast) < 0) return nullptr;
  return value.release();
}

// A document read and parsed into the native tree, and the walk's answer on
// it: `member` is 1 a member, 0 not (also for input that is not a document),
// -1 with a fatal exception set.
struct NativeVerdict {
  json::JsonInput input;  // keeps the bytes the tree's texts point into
  json::NativeDocument parsed;
  int member = 0;
};

// `needs_tree`: the caller converts a member's tree (load); otherwise a
// member shown while scanning is answered without one.
NativeVerdict decide_natively(PyObject* self, PyObject* data, bool needs_tree) {
  NativeVerdict verdict;
  verdict.input = json::read_json_input(data);
  if (verdict.input.status == json::JsonInput::Status::kError) verdict.member = -1;
  if (verdict.input.status != json::JsonInput::Status::kBytes) return verdict;
  const check::Precompute* precompute = precompute_of(self);
  if (!precompute) {
    verdict.member = -1;
    return verdict;
  }
  if (!needs_tree) {
    verdict.member = json::streams_as_member(schema_of(self), *precompute, verdict.input.bytes);
    if (verdict.member != 0) return verdict;
  }
  verdict.parsed = json::parse_to_native(verdict.input.bytes);
  if (verdict.parsed.failed) verdict.member = -1;
  if (!verdict.parsed.document) return verdict;
  verdict.member = check::run_walk(schema_of(self), precompute, json::JsonNode{&verdict.parsed.document->root()},
                                   check::WalkMode::Decide)
                       .member;
  return verdict;
}

PyObject* validate_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  const int fail_fast = bind_value_and_fail_fast("validate_json", "data", args, nargs, kwnames);
  if (fail_fast < 0) return nullptr;
  return py::no_exceptions(
      [&]() -> PyObject* {
        const int member = decide_natively(self, args[0], false).member;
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
  const int fail_fast = bind_value_and_fail_fast("load", "data", args, nargs, kwnames);
  if (fail_fast < 0) return nullptr;
  return py::no_exceptions(
      [&]() -> PyObject* {
        const NativeVerdict verdict = decide_natively(self, args[0], true);
        if (verdict.member < 0) return nullptr;
        if (verdict.member == 1) {
          py::CollectorPause pause;
          return json::to_python(verdict.parsed.document->root());
        }
        return load_checked(self, args[0], fail_fast == 1);
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* is_valid_json(PyObject* self, PyObject* data) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        const int member = decide_natively(self, data, false).member;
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
