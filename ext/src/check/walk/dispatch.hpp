// The dispatcher: one node, one value. Every part of the walk recurses
// through it, so the guards live here: an aborted walk answers false at
// once; more than 512 open dispatches (or, while explaining, more native
// stack than the walk's budget) is a "recursion_limit" instead of a native
// stack overflow; a back edge refuses a value that re-enters the
// definition it is being checked against ("recursion_loop") and more than
// 128 simultaneous expansions ("recursion_limit").
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/kind_violation.hpp"
#include "check/walk/literals.hpp"
#include "check/walk/objects.hpp"
#include "check/walk/py_value.hpp"
#include "check/walk/refinements.hpp"
#include "check/walk/scalars.hpp"
#include "check/walk/sequence/py_items.hpp"
#include "check/walk/sequence/sequence.hpp"
#include "check/walk/set_operators.hpp"
#include "check/walk/sets.hpp"
#include "check/walk/dicts.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"

namespace tarnwick::check {

template <typename Value>
[[gnu::noinline]] bool check_back_edge(WalkContext& context, const ir::Node& node, const Value& value) {
  switch (context.enter_definition(value.identity(), node.index())) {
    case WalkContext::Entry::Cycle:
      if (context.recording())
        context.record(errors::codes::kRecursionLoop, std::string(errors::expected::kFiniteValue), value.text(context));
      return false;
    case WalkContext::Entry::Full:
      if (context.recording())
        context.record(errors::codes::kRecursionLimit, errors::expected::recursion_limit(kMaxActiveDefinitions),
                       value.text(context));
      return false;
    case WalkContext::Entry::Entered:
      break;
  }
  if (context.precompute) {
    JsonFloats floats = context.precompute->json_value_definition(node.index());
    if (floats != JsonFloats::None && surely_json_value(value, floats, context.nesting_allowance())) {
      context.leave_definition();
      return true;
    }
  }
  bool member = node.index() < context.definitions.size() && context.check(context.definitions[node.index()], value);
  context.leave_definition();
  return member;
}

template <typename Value>
[[gnu::noinline, gnu::cold]] void record_unresolved(WalkContext& context, const Value& value) {
  context.record(errors::codes::kUnresolvedRecursion, std::string(errors::expected::kResolvedRecursion),
                 value.text(context));
}

template <typename Value>
bool dispatch(WalkContext& context, const ir::Node& node, const Value& value) {
  using ir::NodeKind;
  switch (node.kind()) {
    case NodeKind::Anything: return true;
    case NodeKind::Nothing:
    case NodeKind::NoneType:
    case NodeKind::Bool:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Str:
    case NodeKind::Bytes: return check_scalar(context, node, value);
    case NodeKind::Literal: return check_literal(context, node, value);
    case NodeKind::Sequence: return check_sequence(context, node, value);
    case NodeKind::Set: return check_set(context, node, value);
    case NodeKind::Dict: return check_dict(context, node, value);
    case NodeKind::Union: return check_union(context, node, value);
    case NodeKind::Intersection: return check_intersection(context, node, value);
    case NodeKind::Complement: return check_complement(context, node, value);
    case NodeKind::Instance: return check_instance(context, node, value);
    case NodeKind::Object: return check_object(context, node, value);
    case NodeKind::Refined: return check_refined(context, node, value);
    case NodeKind::BackEdge: return check_back_edge(context, node, value);
    case NodeKind::Placeholder:
      if (context.recording()) record_unresolved(context, value);
      return false;
  }
  return false;
}

template <typename Value>
[[gnu::noinline, gnu::cold]] void refuse_dispatch(WalkContext& context, const Value& value) {
  if (context.stack_spent()) ++context.stack_refusals;
  if (context.recording())
    context.record(errors::codes::kRecursionLimit, errors::expected::nesting_limit(kMaxNesting), value.text(context));
}

// The dispatch of a composite pair while the explanation memo is active: a
// pair that failed before lists its violations again; a new one is
// explained and, if it fails, kept.
template <typename Value>
[[gnu::noinline]] bool check_memoised(WalkContext& context, const ir::Node& node, const Value& value) {
  int recalled = context.recall(node, value.identity());
  if (recalled >= 0) return recalled == 1;
  RecordMark before = context.mark();
  ++context.depth;
  bool member = dispatch(context, node, value);
  --context.depth;
  // A member is not kept: walking it again costs what deciding it costs.
  if (!member && !context.abort) context.keep_failure(node, value.identity(), before);
  return member;
}

template <typename Value>
bool WalkContext::check(const ir::Node& node, const Value& value) {
  if (abort) return false;
  if (depth + 1 > kMaxNesting || stack_spent()) {
    refuse_dispatch(*this, value);
    return false;
  }
  // A scalar that matches needs no dispatch (the common leaf of a success).
  if (node.kind() <= ir::NodeKind::Bytes && value.has_kind(node.kind())) return true;
  if (memo_active() && is_composite_kind(node.kind())) return check_memoised(*this, node, value);
  ++depth;
  bool member = dispatch(*this, node, value);
  --depth;
  return member;
}

}  // namespace tarnwick::check
