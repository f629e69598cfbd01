// `Validator._term()`, `_subschema(definition, path)` and
// `_text_automaton(definition, path)`: the term as tuples, the validator of
// one of its subterms, and the automaton of a refined str subterm's texts.
// All three only read the sealed schema; none is part of the public surface.
#include "validator/introspection.hpp"

#include <vector>

#include "introspect/node_at.hpp"
#include "introspect/term_tuples.hpp"
#include "introspect/text_table.hpp"
#include "py/no_exceptions.hpp"
#include "py/owned.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// METH_NOARGS, so the second argument is always null. term_tuples renders the sealed schema inside
// no_exceptions, and if a C++ exception escapes, the call returns the null given as the fallback.
PyObject* term(PyObject* self, PyObject*) {
  return py::no_exceptions([&] { return introspect::term_tuples(schema_of(self)); },
                           static_cast<PyObject*>(nullptr));
}

// Reads (definition, path) into `position` (the path's numbers into
// `storage`) and finds the node; null with an error set when the arguments
// are malformed or name no node.
const ir::Node* located(PyObject* self, PyObject* const* args, Py_ssize_t count, std::vector<uint64_t>& storage) {
  // Fastcall passes only positionals, as an array and a count, and both positions are required, so
  // any count but two is refused before either argument is read.
  if (count != 2) {
    PyErr_SetString(PyExc_TypeError, "expected two arguments: a definition index or None, and a tuple path");
    return nullptr;
  }
  introspect::Position position;
  // None leaves `definition` unset, which selects the root.
  if (args[0] != Py_None) {
    unsigned long long definition = PyLong_AsUnsignedLongLong(args[0]);
    // (unsigned long long)-1 is both the error return and the valid value 2**64-1, so only a set
    // exception marks failure. A negative number raises OverflowError here and a non-int raises
    // TypeError.
    if (definition == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return nullptr;
    position.definition = definition;
  }
  if (!PyTuple_Check(args[1])) {
    PyErr_SetString(PyExc_TypeError, "the path must be a tuple of child numbers");
    return nullptr;
  }
  // The first bad item stops the read; numbers already pushed stay in `storage`, which the caller
  // then drops.
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args[1]); ++i) {
    unsigned long long number = PyLong_AsUnsignedLongLong(PyTuple_GET_ITEM(args[1], i));
    if (number == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return nullptr;
    storage.push_back(number);
  }
  // The numbers live in the caller's vector, declared in the caller's lambda, so they outlive this
  // lookup.
  position.path = storage;
  const ir::Node* node = introspect::node_at(schema_of(self), position);
  // Any position node_at cannot resolve becomes ValueError, kept apart from the TypeError of
  // malformed arguments.
  if (!node) PyErr_SetString(PyExc_ValueError, "the position names no node of this schema");
  return node;
}

PyObject* subschema(PyObject* self, PyObject* const* args, Py_ssize_t count) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        std::vector<uint64_t> storage;
        const ir::Node* node = located(self, args, count, storage);
        if (!node) return nullptr;
        const ir::Schema& schema = schema_of(self);
        // The context reuses the receiver's pool and definitions, so the subterm keeps indexing
        // the same constants and its back edges name the same definitions. Sealing it gives a
        // validator rooted at this node.
        frontend::BuildContext context;
        context.pool = schema.pool;
        context.definitions = schema.definitions;
        return seal_into_validator(std::move(context), *node);
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* text_automaton(PyObject* self, PyObject* const* args, Py_ssize_t count) {
  return py::no_exceptions(
      [&]() -> PyObject* {
        std::vector<uint64_t> storage;
        const ir::Node* node = located(self, args, count, storage);
        if (!node) return nullptr;
        // Empty for any other node, and also when the automaton would be too large; both cases
        // reach the caller as None, not as an error.
        std::optional<descr::TextRef> table = introspect::text_table(*node);
        if (!table) Py_RETURN_NONE;
        const descr::TextAutomaton& a = **table;
        std::vector<uint8_t> classes(a.byte_class.begin(), a.byte_class.end());
        // Packs a 4-tuple: class bytes, row width, transitions as raw native uint32 bytes, and
        // accepting flags. The transitions length is in bytes: 12 successors (3 states of 4
        // classes) give 48.
        return Py_BuildValue(
            "(y#iy#y#)", reinterpret_cast<const char*>(classes.data()), static_cast<Py_ssize_t>(classes.size()),
            static_cast<int>(a.class_count), reinterpret_cast<const char*>(a.transitions.data()),
            static_cast<Py_ssize_t>(a.transitions.size() * sizeof(uint32_t)),
            reinterpret_cast<const char*>(a.accepting.data()), static_cast<Py_ssize_t>(a.accepting.size()));
      },
      static_cast<PyObject*>(nullptr));
}

constexpr const char* kTermDoc =
    "_term($self, /)\n--\n\n"
    "The sealed term as plain tuples: `(root, definitions)`.\n\n"
    "Each node is a tuple whose first item names its kind (\"int\", \"list\",\n"
    "\"dict\", \"union\", \"refined\", \"ref\", ...) followed by its payload and\n"
    "children; a back edge is `(\"ref\", i)` naming `definitions[i]`. Private:\n"
    "the layout follows the term and may change with it.";

constexpr const char* kSubschemaDoc =
    "_subschema($self, definition, path, /)\n--\n\n"
    "The validator of one subterm: start at the root (definition None) or at a\n"
    "definition, then take the child with each number of `path` in turn, in\n"
    "the order `_term` lists children. Private.";

constexpr const char* kTextAutomatonDoc =
    "_text_automaton($self, definition, path, /)\n--\n\n"
    "For a refined str subterm constrained only by patterns and lengths, its\n"
    "texts as a minimal automaton over UTF-8 bytes: `(byte_class, class_count,\n"
    "transitions, accepting)` — 256 class ids, the row width, native uint32\n"
    "successors row by row, one accepting flag per state; state 0 starts.\n"
    "None for any other subterm, or when the automaton would be too large.\n"
    "Private.";

// The fastcall functions take (self, args, count), not PyCFunction's two arguments. METH_FASTCALL
// tells the interpreter the real signature, and the cast through void(*)() only lets them be
// stored in the table.
PyMethodDef methods[] = {
    {"_term", term, METH_NOARGS, kTermDoc},
    {"_subschema", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(subschema)), METH_FASTCALL,
     kSubschemaDoc},
    {"_text_automaton", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(text_automaton)),
     METH_FASTCALL, kTextAutomatonDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// The table is static and stays valid for the life of the process.
PyMethodDef* introspection_methods() { return methods; }

}  // namespace tarnwick::validator
