// The origin dispatch of generic forms, in its fixed order.
#include "frontend/generics/dispatch.hpp"

#include <utility>
#include <vector>

#include "frontend/extension_names.hpp"
#include "frontend/generics/arguments.hpp"
#include "frontend/generics/containers.hpp"
#include "frontend/generics/tuple.hpp"
#include "frontend/literal.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"
#include "ir/constructors.hpp"

namespace tarnwick::frontend {
namespace {

// A builtin type object is cast to PyObject* so it can be compared by identity with the origin
// that typing.get_origin returned.
PyObject* as_object(PyTypeObject* type) { return reinterpret_cast<PyObject*>(type); }

// A qualifier name that typing_names left null is skipped, so it can never match.
bool is_qualifier(PyObject* origin, const TypingNames& names) {
  return (names.required && origin == names.required) ||
         (names.not_required && origin == names.not_required) ||
         (names.read_only && origin == names.read_only);
}

// The qualifiers of `typing_extensions` where they differ from `typing`'s;
// tested last, so the common forms never look for that module.
bool is_extension_qualifier(PyObject* origin) {
  // extension_names returns null with no exception set while typing_extensions is unimported, so
  // the answer is then simply false.
  const ExtensionNames* twins = extension_names();
  return twins && ((twins->required && origin == twins->required) ||
                   (twins->not_required && origin == twins->not_required) ||
                   (twins->read_only && origin == twins->read_only));
}

bool is_union(PyObject* origin, const TypingNames& names) {
  // Two origins count as a union: the typing union form, when present, and union_type, which is
  // compared with no null check.
  return (names.union_form && origin == names.union_form) || origin == names.union_type;
}

// `Union[A, B]`, `Optional[A]`, `A | B`: the join of the arguments, built in
// order; the first failure stops the reading.
std::optional<ir::Node> read_union(PyObject* arguments, BuildContext& context) {
  std::vector<ir::Node> members;
  Py_ssize_t count = PyTuple_GET_SIZE(arguments);
  members.reserve(size_t(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    // Each member goes through build_argument, so a str member, as in Union[int, "X"], is refused
    // as a forward reference rather than joined.
    std::optional<ir::Node> member = build_argument(PyTuple_GET_ITEM(arguments, i), context);
    if (!member) return std::nullopt;
    members.push_back(std::move(*member));
  }
  // The built members are handed to ir::join, in the order they were written, together with the
  // context's definitions.
  return ir::join(std::move(members), context.definitions);
}

// `Required[T]`, `NotRequired[T]`, `ReadOnly[T]`: the qualified type.
std::optional<ir::Node> read_qualifier(PyObject* spec, PyObject* arguments, BuildContext& context) {
  // Required[int, str] is refused here with the hint, quoting the whole spec.
  PyObject* argument = single_argument(spec, arguments, "write the one type it qualifies");
  if (!argument) return std::nullopt;
  // A qualifier leaves no mark on the node: Required[int] builds exactly what int builds.
  return build_argument(argument, context);
}

}  // namespace

std::optional<ir::Node> read_generic(PyObject* spec, PyObject* origin, PyObject* arguments,
                                     BuildContext& context) {
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  // The builtin container origins are tested first, each by identity with its type object.
  if (origin == as_object(&PyList_Type)) return read_list(spec, arguments, context);
  if (origin == as_object(&PySet_Type)) return read_set(spec, arguments, false, context);
  if (origin == as_object(&PyFrozenSet_Type)) return read_set(spec, arguments, true, context);
  if (origin == as_object(&PyDict_Type)) return read_dict(arguments, context);
  // Tuple forms are handed to read_tuple whole, without the spec.
  if (origin == as_object(&PyTuple_Type)) return read_tuple(arguments, context);
  if (is_qualifier(origin, *names)) return read_qualifier(spec, arguments, context);
  if (is_union(origin, *names)) return read_union(arguments, context);
  if (origin == names->literal) return read_literal(arguments, context);
  // The Callable arguments are not read: Callable[[int], str] and Callable[..., None] both become
  // the same isinstance atom on the Callable entry, stored as a constant.
  if (origin == names->callable) return ir::Node::instance(context.insert_constant(names->callable));
  // This is reached only after every typing origin has failed to match; a typing_extensions
  // qualifier then reads exactly like its typing twin.
  if (is_extension_qualifier(origin)) return read_qualifier(spec, arguments, context);
  // Any other origin is refused, quoting the origin object itself between the two fixed texts.
  return refuse_quoting("unsupported typing form with origin ", origin,
                        "; supported: list, set, dict, tuple, Union, Optional, Literal, Callable");
}

}  // namespace tarnwick::frontend
