// `Set`: a set or frozenset (or a subclass of either; a set is not a
// frozenset and vice versa) whose elements all match the element node. The
// elements are iterated with the base type's own iterator, so an overridden
// `__iter__` is not run. Elements have no position: a failing set reports its
// elements' violations ordered by their value texts, so the report does not
// depend on hash order.
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/py_value.hpp"

namespace tarnwick::check {

bool check_set(WalkContext& context, const ir::Node& node, const PyValue& value);

}  // namespace tarnwick::check
