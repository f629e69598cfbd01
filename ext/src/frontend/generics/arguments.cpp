// Type arguments and the one-argument arity check.
#include "frontend/generics/arguments.hpp"

#include <string>

#include "frontend/build_node.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> build_argument(PyObject* argument, BuildContext& context) {
  // A str argument is a forward reference at once, with no typing lookup needed.
  bool forward = PyUnicode_Check(argument);
  // A class, a builtin alias or a union is never a ForwardRef: skip asking.
  bool plainly_a_type = PyType_Check(argument) || Py_IS_TYPE(argument, &Py_GenericAliasType) ||
                        argument == Py_None;
  // Only an argument that is neither a str nor plainly a type pays for the ForwardRef isinstance
  // test. When typing_names has no forward_ref entry, the test is skipped and the argument is
  // built as it is.
  if (!forward && !plainly_a_type) {
    const TypingNames* names = typing_names();
    if (!names) return std::nullopt;
    if (names->forward_ref) {
      int is_reference = PyObject_IsInstance(argument, names->forward_ref);
      if (is_reference < 0) return std::nullopt;
      forward = is_reference;
    }
  }
  if (forward) return refuse_quoting(argument, kForwardReference);
  return build_node(argument, context);
}

PyObject* single_argument(PyObject* spec, PyObject* arguments, std::string_view hint) {
  Py_ssize_t count = PyTuple_GET_SIZE(arguments);
  // The item is a borrowed reference, valid only as long as the `arguments` tuple is alive.
  if (count == 1) return PyTuple_GET_ITEM(arguments, 0);
  // For list[int, str] the refusal quotes the spec, then reads "takes exactly one type argument,
  // and this one is written with 2: " followed by the hint.
  std::string text = " takes exactly one type argument, and this one is written with ";
  text += std::to_string(count);
  text += ": ";
  text += hint;
  refuse_quoting(spec, text);
  return nullptr;
}

}  // namespace tarnwick::frontend
