// Reading list, set, frozenset and dict forms.
#include "frontend/generics/containers.hpp"

#include <utility>

#include "frontend/generics/arguments.hpp"
#include "frontend/generics/key_check.hpp"
#include "frontend/generics/shapes.hpp"
#include "frontend/refusal.hpp"
#include "ir/constructors.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> read_list(PyObject* spec, PyObject* arguments, BuildContext& context) {
  PyObject* argument = single_argument(
      spec, arguments,
      "write the element type on its own, or a list of fixed length as the list literal [A, B]");
  // single_argument has already set the refusal when it returns null, so nullopt only passes that
  // failure up.
  if (!argument) return std::nullopt;
  std::optional<ir::Node> element = build_argument(argument, context);
  if (!element) return std::nullopt;
  // There is no fixed prefix, and the element becomes the repeating tail, so list[int] gets the
  // same shape as the list literal [int].
  return sequence_node(false, {}, std::move(*element));
}

std::optional<ir::Node> read_set(PyObject* spec, PyObject* arguments, bool is_frozen,
                                 BuildContext& context) {
  PyObject* argument = single_argument(
      spec, arguments,
      "write the element type on its own -- a set schema is homogeneous, so several element "
      "types are their union, set[A | B]");
  if (!argument) return std::nullopt;
  std::optional<ir::Node> element = build_argument(argument, context);
  if (!element) return std::nullopt;
  // is_frozen is the only thing that separates set[T] from frozenset[T]; the element node is
  // interned inside set_node.
  return set_node(is_frozen, std::move(*element));
}

std::optional<ir::Node> read_dict(PyObject* arguments, BuildContext& context) {
  // Unlike list and set, dict's arity refusal quotes no spec and gives one fixed message, whether
  // one argument or three were written.
  if (PyTuple_GET_SIZE(arguments) != 2) return refuse("dict[...] needs a key type and a value type");
  PyObject* written_key = PyTuple_GET_ITEM(arguments, 0);
  std::optional<ir::Node> key = build_argument(written_key, context);
  if (!key) return std::nullopt;
  // The refusal quotes the key object as the user wrote it, not the node built from it. A key
  // failure also means the value is never read.
  if (!is_plain_key(*key)) return refuse_refined_key(written_key);
  std::optional<ir::Node> value = build_argument(PyTuple_GET_ITEM(arguments, 1), context);
  if (!value) return std::nullopt;
  // The key is built and checked before the value, so errors come out in that order.
  return ir::make_mapping(std::move(*key), std::move(*value));
}

}  // namespace tarnwick::frontend
