// `expand_alias`: a `type X = ...` alias reads as its value. While the value
// is built the alias sits on a per-thread stack with a fresh placeholder id,
// so a self-reference (at any depth, through other aliases) becomes that
// placeholder; an alias that did name itself is then tied into a checked
// fixpoint (a new definition and a back edge to it), one that did not is
// simply inlined and leaves no trace.
#pragma once

#include <optional>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> expand_alias(PyObject* alias, BuildContext& context);

}  // namespace tarnwick::frontend
