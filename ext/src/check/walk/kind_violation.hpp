// `record_kind_violation`: the generic mismatch of a node — its error code,
// its description as the expected text, and the value's text.
#pragma once

#include <string>

#include "check/walk/context.hpp"
#include "ir/describe.hpp"

namespace tarnwick::check {

template <typename Value>
void record_kind_violation(WalkContext& context, const ir::Node& node, const Value& value) {
  if (!context.recording()) return;
  context.record(ir::error_code(node).data(), std::string(ir::describe(node)), value.text(context));
}

}  // namespace tarnwick::check
