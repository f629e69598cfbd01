// The validation walk: decides whether a value is a member of the set a
// schema denotes and, when asked, explains a non-member as violations. It is
// a pure membership test: the value is never copied, converted or coerced,
// and the interpreter is only asked questions (type tests, ==, <, isinstance,
// attribute reads, predicate calls).
//
// One walk, several value kinds. Every check is written once, as a template
// over a value adapter; `PyValue` (py_value.hpp) adapts a Python object, and
// a parsed JSON node gets an adapter of its own. An adapter `V` provides:
//
//   const void* identity() const           the value's identity for the
//                                          back-edge cycle test
//   bool has_kind(ir::NodeKind) const      the scalar test for Anything ..
//                                          Bytes (never runs user code)
//   bool exact_int64(int64_t&) const       an exact int within 64 bits
//   bool exact_text(std::string_view&, std::string& scratch) const
//                                          the UTF-8 text of an exact str
//                                          (valid while `scratch` is, which
//                                          holds it if it must be decoded)
//   bool native_length(std::size_t&) const
//                                          the len() of the object the value
//                                          denotes when known without making
//                                          it (false otherwise)
//   bool native_number(NativeNumber&) const
//                                          an exact int within 64 bits or
//                                          an exact float, read without the
//                                          interpreter (false otherwise)
//   PythonObject python(WalkContext&) const
//                                          the Python object the value
//                                          denotes (null, with an exception
//                                          set, if it cannot be made)
//   std::string text(WalkContext&) const   the violation's value text
//
// and, as free functions found by argument-dependent lookup, the readings of
// containers that differ by value kind:
//
//   std::optional<Items> items_of(const V&, bool is_tuple)
//       the items of a list (tuple) value, or nothing for any other value.
//       Items has size(), unchanged() (the length read once still holds),
//       item(i) returning a holder whose value() is a V (nothing once the
//       length has changed), and
//       all_have_kind(kind), the tight loop of a scalar tail.
//   bool check_set(WalkContext&, const ir::Node&, const V&)
//   bool check_dict(WalkContext&, const ir::Node&, const V&)
//   bool holds_mapping(const V&), bool holds_set(const V&, bool frozen)
//       whether the value is a dict (set, frozenset) the container checks
//       would descend into
//   bool surely_json_value(const V&, JsonFloats, uint32_t levels)
//       the quick test of a JSON value set (json_value_sets.hpp)
//
// Everything else — the driver, scalars, literals, instances, refinements,
// sequences, objects, unions, intersections, complements and back edges — is
// shared, so the value kinds cannot drift apart.
//
// Entry points live in entry.hpp; this header is what a file adding a value
// kind includes.
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/dispatch.hpp"
#include "check/walk/py_value.hpp"
