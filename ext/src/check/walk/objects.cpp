// Checking attributes.
#include "check/walk/objects.hpp"

#include "check/walk/dispatch.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"
#include "errors/printable.hpp"

namespace tarnwick::check {

// Takes each attribute's name from the precompute's table when it has one, and otherwise interns a
// fresh one. Answers true only when every required attribute is present and every attribute read
// matches its node.
bool check_attributes(WalkContext& context, const ir::Node& node, PyObject* object) {
  const AttributeNames* names = context.precompute ? context.precompute->attribute_names(node) : nullptr;
  auto attributes = node.attributes();
  bool all = true;
  for (size_t i = 0; i < attributes.size(); ++i) {
    const ir::Field& attribute = attributes[i];
    py::Owned fresh;
    PyObject* name = names ? names->names[i] : nullptr;
    if (!name) {
      // The fresh name is owned by `fresh` and released at the end of the iteration.
      fresh = py::Owned::steal(interned_name(attribute.name_view()));
      if (!fresh) {
        context.fold_exception();
        return false;
      }
      name = fresh.get();
    }
    py::Owned found = py::Owned::steal(PyObject_GetAttr(object, name));
    if (!found) {
      // When `fold_exception` answers true the check ends at once. Otherwise the failed read
      // counts as a missing attribute.
      if (context.fold_exception()) return false;
      if (!attribute.required) continue;
      all = false;
      if (context.recording())
        context.record_below(errors::KeySegment::borrowing(attribute.name), errors::codes::kMissingAttribute,
                             errors::expected::attribute(attribute.name_view(), errors::is_printable),
                             std::string(errors::kMissingValue));
    } else {
      FieldStep step(context, attribute.name);
      if (context.check(attribute.node, PyValue{found.get()})) continue;
      all = false;
    }
    // Reached only after a failure. Continuing to the next attribute depends on the context not
    // stopping at the first failure and not aborting.
    if (context.stops_at_first_failure() || context.abort) return false;
  }
  return all;
}

}  // namespace tarnwick::check
