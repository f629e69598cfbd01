// `Literal` and `Instance`: membership decided by the interpreter's own
// equality (after an exact type test) and `isinstance` (with the full
// protocol, so a metaclass `__instancecheck__` runs). An ordinary exception
// from either is a non-member; a fatal one aborts the walk.
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/python_object.hpp"
#include "check/walk/schema_texts.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"

namespace tarnwick::check {

// Whether `object == constant`, for a value whose type is exactly the
// constant's; false when the types differ or the comparison raises.
bool literal_equals(WalkContext& context, PyObject* object, PyObject* constant);

// `isinstance(object, cls)`; false when it raises.
bool is_instance(WalkContext& context, PyObject* object, PyObject* cls);

template <typename Value>
[[gnu::noinline]] bool check_literal(WalkContext& context, const ir::Node& node, const Value& value) {
  PyObject* constant = context.pool.at(node.index());
  if (!constant) return false;
  PythonObject object = value.python(context);
  if (!object.get()) context.fold_exception();
  if (object.get() && literal_equals(context, object.get(), constant)) return true;
  if (context.recording())
    context.record(errors::codes::kLiteralError, errors::expected::literal(constant_text(context, constant)),
                   value.text(context));
  return false;
}

template <typename Value>
[[gnu::noinline]] bool check_instance(WalkContext& context, const ir::Node& node, const Value& value) {
  PyObject* cls = context.pool.at(node.index());
  if (!cls) return false;
  PythonObject object = value.python(context);
  if (!object.get()) context.fold_exception();
  if (object.get() && is_instance(context, object.get(), cls)) return true;
  if (context.recording()) context.record(errors::codes::kInstanceType, class_text(context, cls), value.text(context));
  return false;
}

}  // namespace tarnwick::check
