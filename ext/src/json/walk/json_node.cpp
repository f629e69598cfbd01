// The parts of the JSON value adapter that reach the interpreter.
#include "json/walk/json_node.hpp"

#include "check/walk/kind_violation.hpp"
#include "errors/text.hpp"
#include "errors/value_text.hpp"
#include "json/to_python.hpp"
#include "py/owned.hpp"

namespace tarnwick::json {

check::PythonObject JsonNode::python(check::WalkContext&) const {
  return check::PythonObject::owned(py::Owned::steal(to_python(*node)));
}

std::string JsonNode::text(check::WalkContext& context) const {
  py::Owned object = py::Owned::steal(to_python(*node));
  if (!object) {
    PyErr_Clear();
    return std::string(errors::kUnrepresentable);
  }
  std::string rendered = errors::value_text(object.get(), context.pending_error);
  context.note_pending();
  return rendered;
}

bool check_set(check::WalkContext& context, const ir::Node& node, const JsonNode& value) {
  check::record_kind_violation(context, node, value);
  return false;
}

}  // namespace tarnwick::json
