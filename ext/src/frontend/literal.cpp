// Reading `Literal[...]`: refusing arguments that are not constants, then
// joining the nodes of the others in argument order.
#include "frontend/literal.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/build_node.hpp"
#include "frontend/depth_guard.hpp"
#include "frontend/known_forms.hpp"
#include "frontend/refusal.hpp"
#include "ir/constructors.hpp"

namespace tarnwick::frontend {
namespace {

constexpr std::string_view kAllowed =
    "the typing spec allows None, an enum member, or an int, bool, str or bytes value";

std::nullopt_t refuse_type_argument(PyObject* argument) {
  std::string text = " is a type rather than a constant, and is not a Literal argument: ";
  text += kAllowed;
  text += ". Write the type on its own to admit its values, or a constant to admit one";
  return refuse_quoting(argument, text);
}

std::nullopt_t refuse_container_argument(std::string_view kind, std::string_view remedy) {
  std::string message(kind);
  message += " is not a Literal argument: ";
  message += kAllowed;
  message += ", and this one would be read as a schema of its own rather than as a constant. Write ";
  message += remedy;
  return refuse(message);
}

// Refuses an argument that is not a constant; true when it was refused.
bool refused(PyObject* argument) {
  if (PyType_Check(argument)) {
    refuse_type_argument(argument);
  } else if (PyList_Check(argument)) {
    refuse_container_argument("a list",
                              "list[T] for a list of values, or a tuple of them in the Literal");
  } else if (PyDict_Check(argument)) {
    refuse_container_argument("a dict", "dict[K, V], or a record written as a dict literal");
  } else if (PySet_Check(argument)) {
    refuse_container_argument("a set", "set[T]");
  } else {
    return false;
  }
  return true;
}

// One argument's node: a scalar constant is its literal, read one frontend
// level down as `build_node` would read it; anything else goes through
// `build_node`.
std::optional<ir::Node> read_argument(PyObject* argument, BuildContext& context) {
  if (!is_scalar_constant(argument)) return build_node(argument, context);
  DepthGuard guard;
  if (!guard.entered()) return std::nullopt;
  return ir::Node::literal(context.insert_constant(argument));
}

}  // namespace

std::optional<ir::Node> read_literal(PyObject* arguments, BuildContext& context) {
  std::vector<ir::Node> members;
  Py_ssize_t count = PyTuple_GET_SIZE(arguments);
  members.reserve(size_t(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* argument = PyTuple_GET_ITEM(arguments, i);
    if (refused(argument)) return std::nullopt;
    std::optional<ir::Node> member = read_argument(argument, context);
    if (!member) return std::nullopt;
    members.push_back(std::move(*member));
  }
  return ir::join(std::move(members), context.definitions);
}

}  // namespace tarnwick::frontend
