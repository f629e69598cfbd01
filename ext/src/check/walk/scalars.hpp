// The scalar kinds Anything, Nothing, NoneType, Bool, Int, Float, Str and
// Bytes: a type test on the value, with no call into user code.
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/kind_violation.hpp"

namespace tarnwick::check {

// Anything .. Bytes (`Nothing` has no member).
constexpr bool is_scalar_kind(ir::NodeKind kind) noexcept { return kind <= ir::NodeKind::Bytes; }

template <typename Value>
bool check_scalar(WalkContext& context, const ir::Node& node, const Value& value) {
  if (value.has_kind(node.kind())) return true;
  record_kind_violation(context, node, value);
  return false;
}

}  // namespace tarnwick::check
