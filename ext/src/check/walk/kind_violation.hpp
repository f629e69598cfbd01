// `record_kind_violation`: the generic mismatch of a node — its error code,
// its description as the expected text, and the value's text.
#pragma once

#include <string>

#include "check/walk/context.hpp"
#include "ir/describe.hpp"

namespace tarnwick::check {

template <typename Value>
[[gnu::noinline, gnu::cold]] void append_kind_violation(WalkContext& context, const ir::Node& node, const Value& value) {
  context.record(ir::error_code(node).data(), std::string(ir::describe(node)), value.text(context));
}

// Out of line, so that the frames of the checks calling it stay small.
template <typename Value>
void record_kind_violation(WalkContext& context, const ir::Node& node, const Value& value) {
  if (context.recording()) append_kind_violation(context, node, value);
}

}  // namespace tarnwick::check
