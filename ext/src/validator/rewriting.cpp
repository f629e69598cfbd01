// The rewriting methods. Each rewrites the root and every definition with the
// same function (back edges keep naming the same definitions), carries the
// pool over with new references, seals and creates a new validator; the
// receiver is never modified.
#include "validator/rewriting.hpp"

#include "ir/record_openness.hpp"
#include "ir/simplify.hpp"
#include "py/no_exceptions.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// The warning text that `simplify` issues through `PyErr_WarnEx` with stack level 1 before it
// rewrites anything.
constexpr const char* kSimplifyDeprecation =
    "Validator.simplify is deprecated and is removed in the next minor version: a schema is built in the "
    "lattice normal form, so `repr` already shows it, and `is_empty`/`is_subtype_of`/`is_equivalent` decide "
    "what this folds and more.";

// Shared body of the three rewriting methods: `rewrite` is applied to every definition and then to
// the root, and the results are sealed into a new validator; the receiver's schema is only read.
template <typename Rewrite>
PyObject* rewritten(PyObject* self, Rewrite&& rewrite) {
  // Runs inside `py::no_exceptions` with null as the fallback result, matching the null-on-error
  // convention of the method slots.
  return py::no_exceptions(
      [&]() -> PyObject* {
        const ir::Schema& schema = schema_of(self);
        frontend::BuildContext context;
        // The new context starts from the receiver's pool, so every constant index in a rewritten
        // node still names the same pooled object.
        context.pool = schema.pool;
        context.definitions.reserve(schema.definitions.size());
        for (const ir::Node& definition : schema.definitions) {
          // An empty `Rewritten` means the rewrite left the node as it was, and the original
          // definition is copied unchanged. Pushing in the original order keeps definition i at
          // index i.
          ir::Rewritten changed = rewrite(definition);
          context.definitions.push_back(changed ? std::move(*changed) : definition);
        }
        // The root is rewritten after the definitions and falls back to the original root in the
        // same way.
        ir::Rewritten root = rewrite(schema.root);
        // Sealing can fail; `seal_into_validator` then raises ValueError with the seal message
        // (for example, the size bound the docstrings mention) and returns null.
        return seal_into_validator(std::move(context), root ? std::move(*root) : schema.root);
      },
      static_cast<PyObject*>(nullptr));
}

// Each node is rewritten with `Openness::Open`; `close` below differs only in passing
// `Openness::Closed`.
PyObject* open(PyObject* self, PyObject*) {
  return rewritten(self, [](const ir::Node& node) { return ir::rewrite_openness(node, ir::Openness::Open); });
}

PyObject* close(PyObject* self, PyObject*) {
  return rewritten(self, [](const ir::Node& node) { return ir::rewrite_openness(node, ir::Openness::Closed); });
}

PyObject* simplify(PyObject* self, PyObject*) {
  // `PyErr_WarnEx` returns a negative value when a warnings filter turns the warning into an
  // exception. The method then returns null and performs no rewrite.
  if (PyErr_WarnEx(PyExc_DeprecationWarning, kSimplifyDeprecation, 1) < 0) return nullptr;
  return rewritten(self, [](const ir::Node& node) { return ir::simplify_node(node); });
}

// Each docstring begins with a `name($self)\n--\n\n` line, the CPython convention from which
// `__text_signature__` is taken.
constexpr const char* kOpenDoc =
    "open($self)\n--\n\n"
    "Open every record in the schema: undeclared keys are admitted throughout,\n"
    "including inside recursive definitions.\n\n"
    "Returns a new validator and leaves this one unchanged. A record that\n"
    "already carries a typed catch-all clause has it widened to admit any key\n"
    "with any value, so `open` and `close` are idempotent projections rather\n"
    "than inverses.\n\n"
    "These two read the schema, not the set it denotes: two spellings of one\n"
    "set can open into two different sets. `{\"a?\": int}` and\n"
    "`union({}, {\"a\": int})` admit the same dicts, but opening the first keeps\n"
    "`a` an integer while opening the second admits every dict, because the\n"
    "branch declaring no field opens to every dict on its own. Apply them to\n"
    "the record meant rather than to a union of spellings.\n\n"
    "Raises:\n"
    "    ValueError: If admitting undeclared keys expands the schema past the\n"
    "        size bound (opening adds a catch-all clause, so a validator near\n"
    "        the limit can cross it).";

constexpr const char* kCloseDoc =
    "close($self)\n--\n\n"
    "Close every record in the schema: only declared keys are admitted\n"
    "throughout, including inside recursive definitions.\n\n"
    "Returns a new validator. Closing drops a record's catch-all clause, typed\n"
    "or not. A mapping declares no field, so there is no record to close:\n"
    "`Validator(dict[str, int]).close()` is the mapping it was asked of. Like\n"
    "`open`, it reads the schema rather than the set, for the same reason.";

constexpr const char* kSimplifyDoc =
    "simplify($self)\n--\n\n"
    "An equivalent validator reduced by the lattice laws. **Deprecated.**\n\n"
    "A schema is built in the lattice normal form, so the reduction this\n"
    "promises is the schema a caller already holds: `repr` shows it and `==`\n"
    "compares it. What remains are folds that are decisions rather than laws\n"
    "(a meet of two disjoint kinds is the bottom, a join covering every region\n"
    "is the top), which `is_empty`, `is_subtype_of` and `is_equivalent` decide\n"
    "without rewriting the term.\n\n"
    "Deprecated in this release and removed in the next minor version: ask the\n"
    "relation instead (`intersection(int, str).is_empty()` rather than\n"
    "comparing the `repr` of `simplify()` with \"nothing\").\n\n"
    "Returns:\n"
    "    A validator denoting the same set in negation-normal form.\n\n"
    "Raises:\n"
    "    ValueError: If negation-normal form expands the schema past the size\n"
    "        bound (distributing a complement over a wide union can grow the\n"
    "        node count).";

// `METH_NOARGS` entries receive a null second argument. The all-null row ends the table, which
// `method_table` in validator.cpp depends on when it concatenates groups.
PyMethodDef methods[] = {
    {"open", open, METH_NOARGS, kOpenDoc},
    {"close", close, METH_NOARGS, kCloseDoc},
    {"simplify", simplify, METH_NOARGS, kSimplifyDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// The array has static storage, so the pointer stays valid for the life of the program.
PyMethodDef* rewriting_methods() { return methods; }

}  // namespace tarnwick::validator
