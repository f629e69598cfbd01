// `Validator.json_schema()`: runs the export walk over the validator's sealed
// schema (export/exporter.hpp) behind the boundary that keeps C++ exceptions
// out of the interpreter.
#include "validator/json_schema_method.hpp"

#include "export/exporter.hpp"
#include "py/no_exceptions.hpp"
#include "validator/validator.hpp"

namespace tarnwick::validator {
namespace {

// METH_NOARGS, so the second argument is always null. document() yields an owned handle, and
// release() passes its reference to the interpreter as the return value.
PyObject* json_schema(PyObject* self, PyObject* /*unused*/) {
  // If the exporter throws a C++ exception, no_exceptions catches it and the call returns the null
  // given as the fallback.
  return py::no_exceptions(
      [&]() -> PyObject* { return schema_export::Exporter(schema_of(self)).document().release(); },
      static_cast<PyObject*>(nullptr));
}

// The first line and the "--" line form the text signature that the interpreter exposes for
// introspection; the rest is the docstring proper.
constexpr const char* kJsonSchemaDoc =
    "json_schema($self, /)\n--\n\n"
    "The schema as a JSON Schema (draft 2020-12) document.\n\n"
    "The document accepts exactly the JSON documents `is_valid_json` accepts,\n"
    "with one inherent difference: JSON Schema compares numbers by value, so a\n"
    "number with an integral value written with a fraction or an exponent\n"
    "(`1.0`, `2e3`) is an integer to it, while `is_valid_json` reads it as a\n"
    "float. The export reads such numbers as integers: `int` becomes\n"
    "`\"integer\"` (which also accepts `1.0`) and `float` the numbers that are\n"
    "not integers (which leaves `1.0` out).\n\n"
    "`int` also accepts `true` and `false`, as `bool` is a subclass of `int`.\n"
    "Kinds no JSON document can match (`bytes`, tuples, sets, classes no\n"
    "parsed JSON value is an instance of, such as dataclasses and enums)\n"
    "become `false`. Recursive definitions go to `$defs` and are referenced\n"
    "with `$ref`; patterns are written as ECMA-262 regular expressions with\n"
    "the same meaning.\n\n"
    "Nothing is approximated: a node whose documents JSON Schema cannot state\n"
    "exactly makes the export fail.\n\n"
    "Returns:\n"
    "    A `dict` ready for `json.dumps`, with `\"$schema\"` set.\n\n"
    "Raises:\n"
    "    ValueError: Naming the node and why, for a predicate, a bound that is\n"
    "        not an `int` or a `float`, a divisor that is not an `int`, a float\n"
    "        literal with an integral value, a class whose metaclass has its\n"
    "        own `isinstance` test (ABCs, protocols), attribute schemas, a\n"
    "        pattern that cannot be written for ECMA-262 and key schemas that\n"
    "        cannot be written as patterns.";

// One no-argument method, then the all-null entry that ends the table.
PyMethodDef methods[] = {
    {"json_schema", json_schema, METH_NOARGS, kJsonSchemaDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Returns the static table itself, which stays valid for the life of the process.
PyMethodDef* json_schema_methods() { return methods; }

}  // namespace tarnwick::validator
