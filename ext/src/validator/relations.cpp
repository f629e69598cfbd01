// The relation methods. `other` is compiled into a pool layered over the
// receiver's (nothing of the receiver is copied but its definitions), so both
// roots index one pool; the compiled term is never sealed and lives only for
// the query. The decision itself is the
// core's; the Oracle answers its questions through the interpreter.
#include "validator/relations.hpp"

#include <optional>

#include "frontend/build_node.hpp"
#include "oracle/python_oracle.hpp"
#include "py/no_exceptions.hpp"
#include "relation/query.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

enum class Question { Inclusion, Equivalence };

// Builds `other` beside the receiver's schema and runs `ask(context, root)`;
// null with the frontend's exception if `other` is no schema.
template <typename Ask>
PyObject* with_operand(PyObject* self, PyObject* other, Ask&& ask) {
  // The build runs inside no_exceptions along with everything else, so a C++ exception from the
  // frontend or the core becomes a null return.
  return py::no_exceptions(
      [&]() -> PyObject* {
        // The context is layered over the receiver's schema, so the receiver's root and the
        // operand index one pool. It lives in this frame, so the operand term is dropped when the
        // query returns and is never sealed.
        frontend::BuildContext context = frontend::BuildContext::extending(schema_of(self), self);
        std::optional<ir::Node> operand = frontend::build_node(other, context);
        // When `other` is not a schema, build_node leaves its exception set, and returning null
        // passes it on unchanged.
        if (!operand) return nullptr;
        // `ask` receives the extended context, whose pool and definitions cover both terms, so the
        // core can follow back edges in either.
        return ask(context, *operand);
      },
      static_cast<PyObject*>(nullptr));
}

// Asks whether the receiver's set is included in the operand's, with the receiver root first and
// the operand second. The oracle gets the extended pool and definitions, not the receiver's own,
// because its questions may concern the operand's nodes.
relation::Relation inclusion(PyObject* self, const frontend::BuildContext& context, const ir::Node& operand) {
  oracle::PythonOracle oracle(context.pool, context.definitions);
  return relation::query_inclusion(schema_of(self).root, operand, context.definitions, oracle);
}

// There is no operand, so nothing is built: the receiver's own pool and definitions serve both the
// oracle and the query.
PyObject* is_empty(PyObject* self, PyObject*) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        const ir::Schema& schema = schema_of(self);
        oracle::PythonOracle oracle(schema.pool, schema.definitions);
        // Per the docstring, true means proved empty; an undecided or budget-bound query also
        // comes back false.
        bool empty = relation::query_emptiness(schema.root, schema.definitions, oracle);
        return Py_NewRef(empty ? Py_True : Py_False);
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* is_subtype_of(PyObject* self, PyObject* other) {
  return with_operand(self, other, [&](const frontend::BuildContext& context, const ir::Node& operand) {
    // Only Subset maps to True, so a refutation and an undecided answer both fall to False;
    // relation_to keeps those two apart.
    bool subset = inclusion(self, context, operand) == relation::Relation::Subset;
    return Py_NewRef(subset ? Py_True : Py_False);
  });
}

PyObject* relation_to(PyObject* self, PyObject* other) {
  return with_operand(self, other, [&](const frontend::BuildContext& context, const ir::Node& operand) {
    // spelling returns a string_view that need not end in a null byte, so the length is passed
    // explicitly and the text is copied into a new str.
    std::string_view spelled = relation::spelling(inclusion(self, context, operand));
    return PyUnicode_FromStringAndSize(spelled.data(), Py_ssize_t(spelled.size()));
  });
}

PyObject* is_equivalent(PyObject* self, PyObject* other) {
  return with_operand(self, other, [&](const frontend::BuildContext& context, const ir::Node& operand) {
    // One equivalence query covers both directions in place of two inclusion queries, with one
    // oracle over the extended context.
    oracle::PythonOracle oracle(context.pool, context.definitions);
    bool equivalent = relation::query_equivalence(schema_of(self).root, operand, context.definitions, oracle);
    return Py_NewRef(equivalent ? Py_True : Py_False);
  });
}

// Like the others, this opens with a signature line and a "--" line, which the interpreter reads
// as the text signature.
constexpr const char* kIsEmptyDoc =
    "is_empty($self)\n--\n\n"
    "Whether the schema is unsatisfiable — provably empty, so `is_valid`\n"
    "returns `False` for every value.\n\n"
    "Decided soundly: `True` only when no value can belong (an unsatisfiable\n"
    "intersection, a fixed sequence with an impossible position, a record with\n"
    "an impossible required field, a refinement whose bounds cannot hold\n"
    "together, a recursive schema with no base case), never for a satisfiable\n"
    "schema, and `False` for forms it cannot decide.\n\n"
    "The decision is bounded by a fixed work budget, so on a deeply nested\n"
    "adversarial schema `False` can mean \"not proven empty within the bound\".\n"
    "A `False` therefore carries two cases; `relation_to` against the bottom\n"
    "(`nothing`) gives the three answers — \"subset\" where proved empty,\n"
    "\"not_subset\" where a value says otherwise, \"undecided\" where no reading\n"
    "settles it — so there is no second method for the same question.\n\n"
    "Deciding a refinement's bounds orders the two operands, which runs their\n"
    "rich comparison, so this can call back into Python.\n\n"
    "Returns:\n"
    "    `True` if the schema denotes the empty set, else `False`.";

constexpr const char* kIsSubtypeOfDoc =
    "is_subtype_of($self, other, /)\n--\n\n"
    "Whether every value of this schema is also a value of `other` — set\n"
    "inclusion, the subtyping relation.\n\n"
    "`other` is any schema spec or compiled validator. The decision is sound:\n"
    "`True` only when the inclusion provably holds (`bool` is a subtype of\n"
    "`int`, `list[bool]` of `list[int]`, a recursive schema of a wider one, a\n"
    "class of a base class). For forms it cannot decide (an alternation of\n"
    "sequence shapes, or a leaf relation the oracle declines) it returns\n"
    "`False`. It is bounded by a fixed work budget.\n\n"
    "Nothing is inferred from a predicate refinement, but one may be called:\n"
    "deciding whether a literal is a subtype of a refinement decides whether\n"
    "the literal's value belongs to it, which runs the predicate.\n\n"
    "Args:\n"
    "    other: The candidate supertype.\n\n"
    "Returns:\n"
    "    `True` if a subtype, else `False`.";

constexpr const char* kRelationToDoc =
    "relation_to($self, other, /)\n--\n\n"
    "The inclusion in three answers rather than two.\n\n"
    "`is_subtype_of` folds a refutation and a declined question together.\n"
    "\"subset\" is the proof `is_subtype_of` returns `True` for. \"not_subset\"\n"
    "is a refutation: some value of this schema is outside `other`, which for\n"
    "a class as subject rests on the class holding an instance. \"undecided\"\n"
    "is neither: an alternation of sequence shapes, a leaf relation the oracle\n"
    "declines, or a query that spends its work budget.\n\n"
    "It runs the same work as `is_subtype_of` and calls back into Python\n"
    "wherever it does.\n\n"
    "Returns:\n"
    "    One of \"subset\", \"not_subset\" or \"undecided\".";

constexpr const char* kIsEquivalentDoc =
    "is_equivalent($self, other, /)\n--\n\n"
    "Whether this schema and `other` denote the same set — mutual inclusion.\n\n"
    "`other` is any spec or validator. Sound like `is_subtype_of`: `True` only\n"
    "when provably equivalent whatever the syntax (`bool | int` is equivalent\n"
    "to `int`). Bounded by the same budget, shared by both directions, so\n"
    "`False` can mean \"not proven equivalent within the bound\". Mutual\n"
    "inclusion, so it calls back into Python wherever `is_subtype_of` does.";

// is_empty takes no argument and the other three take the operand as their single argument, so
// none of them needs the fastcall cast.
PyMethodDef methods[] = {
    {"is_empty", is_empty, METH_NOARGS, kIsEmptyDoc},
    {"is_subtype_of", is_subtype_of, METH_O, kIsSubtypeOfDoc},
    {"relation_to", relation_to, METH_O, kRelationToDoc},
    {"is_equivalent", is_equivalent, METH_O, kIsEquivalentDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Returns the static table, which stays valid for the life of the process and ends at the all-null
// entry.
PyMethodDef* relation_methods() { return methods; }

}  // namespace tarnwick::validator
