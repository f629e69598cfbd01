// `Object`: any value whose attributes, read with the full attribute
// protocol (properties, descriptors and `__getattr__` run), match the
// attribute nodes. The value's type is not tested. An attribute whose read
// raises an ordinary exception is missing; a fatal one aborts the walk.
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/python_object.hpp"

namespace tarnwick::check {

bool check_attributes(WalkContext& context, const ir::Node& node, PyObject* object);

template <typename Value>
[[gnu::noinline]] bool check_object(WalkContext& context, const ir::Node& node, const Value& value) {
  PythonObject object = value.python(context);
  if (!object.get()) {
    context.fold_exception();
    return false;
  }
  return check_attributes(context, node, object.get());
}

}  // namespace tarnwick::check
