// The parts of the JSON value adapter that reach the interpreter.
#include "json/walk/json_node.hpp"

#include "check/walk/kind_violation.hpp"
#include "errors/text.hpp"
#include "errors/value_text.hpp"
#include "json/to_python.hpp"
#include "py/owned.hpp"

namespace tarnwick::json {

// Each call builds the node's Python object anew with to_python; a null result, with its exception
// still set, is wrapped as it is.
check::PythonObject JsonNode::python(check::WalkContext&) const {
  return check::PythonObject::owned(py::Owned::steal(to_python(*node)));
}

std::string JsonNode::text(check::WalkContext& context) const {
  py::Owned object = py::Owned::steal(to_python(*node));
  // A failed build is cleared here, so text never leaves an exception set and answers with the
  // unrepresentable marker instead.
  if (!object) {
    PyErr_Clear();
    return std::string(errors::kUnrepresentable);
  }
  // Rendering may record an error in the context's pending_error rather than raising; note_pending
  // is called right after it, before the text is returned.
  std::string rendered = errors::value_text(object.get(), context.pending_error);
  context.note_pending();
  return rendered;
}

namespace {

// `levels` counts container levels still allowed and scalars pass at any depth. For example, [[1]]
// with levels 1: the outer array passes with 1 and hands 0 to the inner array, which then fails.
// An empty array or object also fails at 0.
bool nests_at_most(const JsonValue& node, std::uint32_t levels) noexcept {
  switch (node.kind()) {
    case JsonKind::JsonArray:
      if (levels == 0) return false;
      for (const JsonValue& item : node.items())
        if (!nests_at_most(item, levels - 1)) return false;
      return true;
    case JsonKind::JsonObject:
      if (levels == 0) return false;
      for (const JsonMember& member : node.members())
        if (!nests_at_most(member.value, levels - 1)) return false;
      return true;
    default:
      return true;
  }
}

}  // namespace

bool surely_json_value(const JsonNode& value, check::JsonFloats, std::uint32_t levels) noexcept {
  return nests_at_most(*value.node, levels);
}

// Every JSON node is refused here, with a kind violation recorded first.
bool check_set(check::WalkContext& context, const ir::Node& node, const JsonNode& value) {
  check::record_kind_violation(context, node, value);
  return false;
}

}  // namespace tarnwick::json
