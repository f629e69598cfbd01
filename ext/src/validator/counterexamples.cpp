// The witness methods. The core proposes values (relation/witness_search);
// this layer makes them Python objects and keeps the first that truly is a
// witness, checked with the same membership tests users call: a member of
// the receiver and not of `other`. A proposal that fails the check is
// dropped, so a wrong value is never returned; when none survives the answer
// is None. The inclusion query runs first, so a proved subset costs no
// search at all.
#include "validator/counterexamples.hpp"

#include <optional>
#include <vector>

#include "frontend/build_node.hpp"
#include "oracle/python_oracle.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "relation/query.hpp"
#include "relation/witness_search.hpp"
#include "validator/sample_objects.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// Proposals asked of the core per call, and the members of an enumeration
// tried for one proposal that stands for them.
constexpr size_t kProposals = 8;
constexpr Py_ssize_t kMembersTried = 256;

enum class Form { Object, JsonText };

// The validator `other` denotes: itself, or a new one built from it as a schema.
py::Owned validator_for(PyObject* other) {
  if (is_validator(other)) return py::Owned::borrow(other);
  return py::Owned::steal(PyObject_CallOneArg(reinterpret_cast<PyObject*>(validator_type()), other));
}

// `object.name(value)`; null with an error set.
py::Owned call_method(PyObject* object, const char* name, PyObject* value) {
  py::Owned method = py::Owned::steal(PyObject_GetAttrString(object, name));
  if (!method) return {};
  return py::Owned::steal(PyObject_CallOneArg(method.get(), value));
}

// 1 when `method(value)` is true, 0 when false, -1 with an error set.
int asks(PyObject* validator, const char* method, PyObject* value) {
  py::Owned answer = call_method(validator, method, value);
  return answer ? PyObject_IsTrue(answer.get()) : -1;
}

// 1 when `value` belongs to `self` and not to `other` (both may be null for
// "no other side"), 0 when not, -1 with an error set.
int is_witness(PyObject* self, PyObject* other, PyObject* value, const char* method) {
  int inside = asks(self, method, value);
  if (inside <= 0 || !other) return inside;
  int outside = asks(other, method, value);
  return outside < 0 ? -1 : !outside;
}

// Ordinary exceptions raised while making a proposal into an object (an
// unhashable element, say) drop that proposal; fatal ones propagate.
bool drop_proposal_error() {
  if (!PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError)) return false;
  PyErr_Clear();
  return true;
}

py::Owned json_text(PyObject* value) {
  py::Owned json = py::Owned::steal(PyImport_ImportModule("json"));
  if (!json) return {};
  return call_method(json.get(), "dumps", value);
}

// The proposal made into an object (the `choice`-th it stands for), in the
// requested form, when it is a witness: 1 with `*out` set; 0 when it is no
// witness; -1 with an error set.
int witness_in_form(PyObject* self, PyObject* other, const descr::Sample& proposal, const ir::ConstantPool& pool,
                    Py_ssize_t choice, Form form, py::Owned* out) {
  py::Owned value = object_of(proposal, pool, choice);
  if (!value) return drop_proposal_error() ? 0 : -1;
  int found = is_witness(self, other, value.get(), "is_valid");
  if (found <= 0) return found;
  if (form == Form::Object) {
    *out = std::move(value);
    return 1;
  }
  if (!is_json_value(value.get())) return 0;
  py::Owned text = json_text(value.get());
  if (!text) return -1;
  found = is_witness(self, other, text.get(), "is_valid_json");
  if (found == 1) *out = std::move(text);
  return found;
}

// The first proposal that is a witness, in the requested form: 1 with `*out`
// set; 0 when no proposal is; -1 with an error set.
int first_witness(PyObject* self, PyObject* other, const std::vector<descr::Sample>& proposals,
                  const ir::ConstantPool& pool, Form form, py::Owned* out) {
  for (const descr::Sample& proposal : proposals) {
    const Py_ssize_t choices = choices_of(proposal, pool, kMembersTried);
    for (Py_ssize_t choice = 0; choice < choices; ++choice) {
      int found = witness_in_form(self, other, proposal, pool, choice, form, out);
      if (found) return found;
    }
  }
  return 0;
}

PyObject* counterexample_in(PyObject* self, PyObject* other, Form form) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        frontend::BuildContext context = frontend::BuildContext::extending(schema_of(self), self);
        std::optional<ir::Node> operand = frontend::build_node(other, context);
        if (!operand) return nullptr;
        const ir::Node& root = schema_of(self).root;
        {
          oracle::PythonOracle oracle(context.pool, context.definitions);
          if (relation::query_inclusion(root, *operand, context.definitions, oracle) == relation::Relation::Subset)
            Py_RETURN_NONE;
        }
        py::Owned other_validator;
        for (relation::Reach reach : {relation::Reach::Structural, relation::Reach::Described}) {
          std::vector<descr::Sample> proposals;
          {
            oracle::PythonOracle oracle(context.pool, context.definitions);
            proposals = relation::witness_candidates(root, *operand, context.definitions, oracle, kProposals, reach);
          }
          if (proposals.empty()) continue;
          if (!other_validator && !(other_validator = validator_for(other))) return nullptr;
          py::Owned witness;
          int found = first_witness(self, other_validator.get(), proposals, context.pool, form, &witness);
          if (found) return found < 0 ? nullptr : witness.release();
        }
        Py_RETURN_NONE;
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* counterexample(PyObject* self, PyObject* other) { return counterexample_in(self, other, Form::Object); }

PyObject* counterexample_json(PyObject* self, PyObject* other) {
  return counterexample_in(self, other, Form::JsonText);
}

PyObject* example(PyObject* self, PyObject*) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        const ir::Schema& schema = schema_of(self);
        {
          oracle::PythonOracle oracle(schema.pool, schema.definitions);
          if (relation::query_emptiness(schema.root, schema.definitions, oracle)) Py_RETURN_NONE;
        }
        for (relation::Reach reach : {relation::Reach::Structural, relation::Reach::Described}) {
          std::vector<descr::Sample> proposals;
          {
            oracle::PythonOracle oracle(schema.pool, schema.definitions);
            proposals = relation::witness_candidates(schema.root, ir::Node::nothing(), schema.definitions, oracle,
                                                     kProposals, reach);
          }
          py::Owned witness;
          int found = first_witness(self, nullptr, proposals, schema.pool, Form::Object, &witness);
          if (found) return found < 0 ? nullptr : witness.release();
        }
        Py_RETURN_NONE;
      },
      static_cast<PyObject*>(nullptr));
}

constexpr const char* kCounterexampleDoc =
    "counterexample($self, other, /)\n--\n\n"
    "A value of this schema that is not a value of `other`, or `None`.\n\n"
    "Where `relation_to(other)` answers \"not_subset\", this names a value that\n"
    "shows it: a literal `other` lacks, a record missing a field `other`\n"
    "requires, a number past a bound, the shortest text outside a pattern, a\n"
    "container built around such a part. Small, readable values are preferred\n"
    "(`0`, `\"\"`, the shortest word, the smallest record).\n\n"
    "Every value returned is checked: `self.is_valid(x)` is true and\n"
    "`Validator(other).is_valid(x)` is false. `None` means no witness was\n"
    "found: the schema is a subset of `other`, or the answer is undecided,\n"
    "or the witness would be an instance of a class or have to satisfy a\n"
    "predicate, which are never constructed. A witness that is itself `None`\n"
    "reads the same; `counterexample_json` tells them apart (\"null\").\n"
    "Checking runs the membership tests, so this can call back into Python.\n\n"
    "Args:\n"
    "    other: Any schema spec or validator.\n\n"
    "Returns:\n"
    "    A witness value, or `None`.";

constexpr const char* kCounterexampleJsonDoc =
    "counterexample_json($self, other, /)\n--\n\n"
    "A counterexample that is a JSON document, as JSON text, or `None`.\n\n"
    "Like `counterexample`, restricted to witnesses that are JSON values\n"
    "(None, bool, int, finite float, str, lists, dicts with str keys). The\n"
    "text is checked as text: `self.is_valid_json(t)` is true and\n"
    "`Validator(other).is_valid_json(t)` is false.\n\n"
    "Args:\n"
    "    other: Any schema spec or validator.\n\n"
    "Returns:\n"
    "    The witness as JSON text (`str`), or `None`.";

constexpr const char* kExampleDoc =
    "example($self)\n--\n\n"
    "A member of this schema — the counterexample against `nothing` — or\n"
    "`None` when the schema is empty or no member can be built (a class\n"
    "instance, a value behind a predicate). The value is checked with\n"
    "`is_valid` before it is returned.";

PyMethodDef methods[] = {
    {"counterexample", counterexample, METH_O, kCounterexampleDoc},
    {"counterexample_json", counterexample_json, METH_O, kCounterexampleJsonDoc},
    {"example", example, METH_NOARGS, kExampleDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMethodDef* counterexample_methods() { return methods; }

}  // namespace tarnwick::validator
