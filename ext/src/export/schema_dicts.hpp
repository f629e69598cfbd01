// Small builders for the Python values a JSON Schema document is made of:
// keyword dicts, boolean schemas, and the two connectives `allOf`/`anyOf`
// with the folds that keep an exported document readable (a `true` member
// of a conjunction or a `false` member of a disjunction disappears, keyword
// dicts that cannot interfere are merged into one). Every function returns
// a new reference, or null with an exception set; none of them changes the
// set a schema denotes.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::schema_export {

// The boolean schemas `true` (every document) and `false` (none).
py::Owned always();
py::Owned never();
bool is_always(PyObject* schema);
bool is_never(PyObject* schema);

// A dict of the given keyword/value pairs; a null value fails the whole call
// (its exception is already set).
py::Owned keywords(std::initializer_list<std::pair<const char*, py::Owned>> items);
// A Python list of the given items; null if any item is null.
py::Owned list_of(std::vector<py::Owned> items);
py::Owned text(const char* utf8);
// Sets `key` of `dict` to `value`; false with an exception set (a null
// `value` means its exception is already set).
bool set_keyword(PyObject* dict, const char* key, py::Owned value);

// The conjunction and disjunction of schemas (dicts or bools).
py::Owned all_of(std::vector<py::Owned> members);
py::Owned any_of(std::vector<py::Owned> members);
// The negation.
py::Owned negation(py::Owned inner);

}  // namespace tarnwick::schema_export
