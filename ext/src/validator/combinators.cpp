// union, intersection, complement, recursive.
#include "validator/combinators.hpp"

#include <optional>
#include <vector>

#include "frontend/build_node.hpp"
#include "ir/constructors.hpp"
#include "ir/recursion.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

using Combine = ir::Node (*)(std::vector<ir::Node>, std::span<const ir::Node>);

// Provides the module functions `union`, `intersection`, `complement` and `recursive`, which build
// new validators out of schema specs. Each builds its arguments into IR nodes through one shared
// `BuildContext`, applies a single IR constructor (`join`, `meet`, `complement_node` or `tie`),
// and passes the context and root to `seal_into_validator`. `recursive` first calls the user's
// builder with a placeholder validator while the placeholder's id is active on the thread. It then
// builds the returned body and ties the placeholder into a back edge. The `entry` template wraps
// every body so that C++ exceptions become Python errors.
PyObject* combine_all(PyObject* const* args, Py_ssize_t nargs, Combine combine) {
  frontend::BuildContext context;
  std::vector<ir::Node> nodes;
  nodes.reserve(size_t(nargs));
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    // All arguments share one context, so their definitions end up in a single table. That table
    // is handed to the constructor alongside the nodes.
    std::optional<ir::Node> node = frontend::build_node(args[i], context);
    // A failed build leaves its Python error set. Any nodes built so far are discarded.
    if (!node) return nullptr;
    nodes.push_back(std::move(*node));
  }
  // With zero arguments the vector is empty, and the constructor alone decides the result.
  ir::Node root = combine(std::move(nodes), context.definitions);
  return seal_into_validator(std::move(context), std::move(root));
}

// Returns false with a TypeError set. For example, `complement(a, b)` reports "(2 given)".
bool expect_one_argument(const char* name, Py_ssize_t nargs) {
  if (nargs == 1) return true;
  PyErr_Format(PyExc_TypeError, "%s() takes exactly one argument (%zd given)", name, nargs);
  return false;
}

PyObject* make_union(PyObject* const* args, Py_ssize_t nargs) {
  return combine_all(args, nargs, ir::join);
}

PyObject* make_intersection(PyObject* const* args, Py_ssize_t nargs) {
  return combine_all(args, nargs, ir::meet);
}

PyObject* make_complement(PyObject* const* args, Py_ssize_t nargs) {
  if (!expect_one_argument("complement", nargs)) return nullptr;
  frontend::BuildContext context;
  std::optional<ir::Node> node = frontend::build_node(args[0], context);
  if (!node) return nullptr;
  return seal_into_validator(std::move(context), ir::complement_node(std::move(*node)));
}

// Runs the builder with the placeholder active on this thread; the
// placeholder is popped on every way out.
py::Owned call_builder(PyObject* builder, ir::PlaceholderId id) {
  // The placeholder is an ordinary validator whose schema has no definitions and no constants; its
  // root is the placeholder node for `id`.
  py::Owned placeholder = py::Owned::steal(create_validator(ir::Schema{{}, {}, ir::Node::placeholder(id)}));
  if (!placeholder) return {};
  // The id is active only around the builder call. Any validator the builder makes from the
  // placeholder is therefore built while the id is current.
  ir::push_active(id);
  PyObject* call_args[] = {placeholder.get()};
  py::Owned body = py::Owned::steal(PyObject_Vectorcall(builder, call_args, 1, nullptr));
  // The local reference is released before the id is popped. The body the builder returned may
  // still hold the placeholder.
  placeholder = py::Owned();
  ir::pop_active();
  // A null body means the builder raised; its exception stays set for the caller.
  return body;
}

PyObject* make_recursive(PyObject* const* args, Py_ssize_t nargs) {
  if (!expect_one_argument("recursive", nargs)) return nullptr;
  // Each call draws a new id, so nested or repeated `recursive` calls do not share placeholders.
  ir::PlaceholderId id = ir::draw_placeholder_id();
  py::Owned body = call_builder(args[0], id);
  if (!body) return nullptr;
  frontend::BuildContext context;
  std::optional<ir::Node> node = frontend::build_node(body.get(), context);
  if (!node) return nullptr;
  // `tie` turns references to `id` into a back edge over `context.definitions`. It returns nothing
  // when a reference sits outside every structural constructor, which is reported as the
  // ValueError below.
  std::optional<ir::Node> root = ir::tie(context.definitions, id, std::move(*node));
  if (!root) {
    PyErr_SetString(PyExc_ValueError, std::string(ir::kRecursiveNotContractive).c_str());
    return nullptr;
  }
  return seal_into_validator(std::move(context), std::move(*root));
}

// The entry points: C++ failures become Python errors at this boundary.
template <PyObject* (*Body)(PyObject* const*, Py_ssize_t)>
PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  // Module functions receive the module as `self`. It is ignored here, and each body sees only the
  // positional vector.
  return py::no_exceptions([&] { return Body(args, nargs); }, static_cast<PyObject*>(nullptr));
}

constexpr const char* kUnionDoc =
    "union(*schemas)\n--\n\nThe union of the given schemas: a value in at least one of their sets.\n\nArgs:\n    *schemas: The schema specs or validators to join. No argument at all is\n        the empty union, which is `nothing`.\n\nReturns:\n    A `Validator` for the joined schema.\n\nRaises:\n    `NotImplementedError`: If an argument uses a form with no set (a set or\n        tuple literal, or a typing construct that is not a type).\n    `ValueError`: If the joined schema crosses a size bound: depth,\n        definitions, or nodes.";
constexpr const char* kIntersectionDoc =
    "intersection(*schemas)\n--\n\nThe intersection of the given schemas: a value in every one of their sets.\n\nArgs:\n    *schemas: The schema specs or validators to meet. No argument at all is\n        the empty intersection, which is `anything`.\n\nReturns:\n    A `Validator` for the met schema.\n\nRaises:\n    `NotImplementedError`: If an argument uses a form with no set (a set or\n        tuple literal, or a typing construct that is not a type).\n    `ValueError`: If the met schema crosses a size bound: depth, definitions,\n        or nodes.";
constexpr const char* kComplementDoc =
    "complement(schema, /)\n--\n\nThe complement of a schema: every value not in its set.\n\nMembership is decided by the inner schema: a value belongs to the complement\nexactly when it is not a member of the inner. When deciding the inner raises\nan ordinary Python exception \xe2\x80\x94 a value whose comparison or `__eq__` throws \xe2\x80\x94\nthat value folds to a non-member of the inner, and therefore a **member** of\nthe complement. A filter of the form `complement(P)` over values whose own\nmethods can raise should not rely on the complement alone to exclude them;\nintersect with a positive type that pins the shape instead.\n\nArgs:\n    schema: The schema spec or validator to complement.\n\nReturns:\n    A `Validator` for every value outside the given schema.\n\nRaises:\n    `NotImplementedError`: If `schema` uses a form with no set (a set or\n        tuple literal, or a typing construct that is not a type).\n    `ValueError`: If the complemented schema crosses a size bound: depth,\n        definitions, or nodes.";
constexpr const char* kRecursiveDoc =
    "recursive(builder, /)\n--\n\nBuild a recursive schema as a checked fixpoint.\n\n`builder` receives a placeholder validator standing for the schema being\ndefined and returns its body. The placeholder's self-reference is resolved\nto a back edge, and a non-contractive body \xe2\x80\x94 one whose recursive reference\nis not under a structural constructor \xe2\x80\x94 is rejected.\n\nArgs:\n    builder: Called with a placeholder validator, and returns the body of\n        the fixpoint.\n\nReturns:\n    A `Validator` for the fixpoint the body defines.\n\nRaises:\n    `TypeError`: If `builder` is not callable.\n    `NotImplementedError`: If the body uses a form with no set.\n    `ValueError`: If the body is not contractive -- the recursive reference\n        sits outside every structural constructor -- or the fixpoint\n        crosses a size bound: depth, definitions, or nodes.";

// Converts a fastcall function to the `PyCFunction` type stored in a method table, casting through
// a plain function pointer.
template <typename F>
PyCFunction fastcall(F function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// The table ends with an all-null entry, which the interpreter reads as the end of the list.
PyMethodDef methods[] = {
    {"union", fastcall(entry<make_union>), METH_FASTCALL, kUnionDoc},
    {"intersection", fastcall(entry<make_intersection>), METH_FASTCALL, kIntersectionDoc},
    {"complement", fastcall(entry<make_complement>), METH_FASTCALL, kComplementDoc},
    {"recursive", fastcall(entry<make_recursive>), METH_FASTCALL, kRecursiveDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Returns the file's static table, which lives as long as the process, so callers may keep the
// pointer.
PyMethodDef* combinator_methods() { return methods; }

}  // namespace tarnwick::validator
