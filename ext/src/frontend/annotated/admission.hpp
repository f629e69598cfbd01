// Admission: whether any value of an `Annotated` base can carry a
// constraint. A bound needs values ordered against it (numbers against a
// number, texts against a text, ...), a length needs sized values, a divisor
// numbers, a pattern texts. A constraint no value of the base can carry
// would make the schema silently empty, so it is refused; where the answer
// is not known (a class, a literal of another type, a recursion) the
// constraint is admitted and left to the walk.
#pragma once

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// True when some value of `base` may carry `constraint`; otherwise false
// with the refusal set.
bool admits(const ir::Node& base, const ir::Constraint& constraint, const BuildContext& context);

}  // namespace tarnwick::frontend
