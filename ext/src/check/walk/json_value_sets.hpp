// The set of all JSON values, recognised and decided without the general
// walk. Open JSON Schemas hold it everywhere (a `true` schema, the values of
// keys no property names, items no schema covers), spelled as the recursive
// term
//
//     J = None | bool | int | float | str | list[J] | dict[str, J]
//
// (the float member plain or bounded to the finite floats). Walked node by
// node, every value under it costs a back edge, a union of seven members and
// a container check; the whole set only asks which kinds a value is made of.
// So the walk asks `surely_json_value` first on entering such a definition:
// it answers true only where the general walk would, and false whenever it
// is not sure (a subclass, a kind outside the set, a float outside the
// range, nesting near the walk's limits, a list changed under the check),
// and the general walk then decides.
#pragma once

#include <cstdint>
#include <vector>

#include "ir/schema.hpp"
#include "py/python.hpp"

namespace tarnwick::check {

// How a JSON value definition bounds its floats.
enum class JsonFloats : uint8_t { None, Any, Finite };

// For each definition of `schema`, whether its body is the JSON value set of
// itself, and with which floats (`None` for every other definition).
std::vector<JsonFloats> json_value_definitions(const ir::Schema& schema);

// Whether `object` is surely in the JSON value set with `floats`, opening at
// most `levels` nested containers (the root counts as one). Runs no user
// code; reads lists and dicts under their locks.
bool surely_json_value(PyObject* object, JsonFloats floats, uint32_t levels);

}  // namespace tarnwick::check
