// `Sequence`: lists and tuples, fixed-length (a prefix of item nodes) or
// homogeneous (a tail node for every further position). The type is tested,
// then the length, then each item at its position; a list is watched for a
// change of length while its items are checked ("mutated_during_validation").
// A deciding walk over a scalar tail tests the items' kinds in a tight loop,
// and over a tail of scalar lists, each inner list's the same way.
//
// Items are read through `items_of(value, is_tuple)`, which each value kind
// provides (py_items.hpp for Python objects).
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/kind_violation.hpp"
#include "check/walk/scalars.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"

namespace tarnwick::check {

// A homogeneous sequence of a scalar kind (`list[float]`), any length.
inline bool is_list_of_scalars(const ir::Node& node) {
  return node.kind() == ir::NodeKind::Sequence && node.prefix().empty() && node.tail() &&
         is_scalar_kind(node.tail()->kind());
}

// Deciding a sequence of such sequences (coordinates, rows of a matrix):
// each item is read and its items' kinds tested in place, with no dispatch
// per item. No user code runs, so nothing can change the outer list but
// another thread, which `unchanged()` catches as the item loop does.
template <typename Items>
bool all_are_lists_of_scalars(const Items& items, const ir::Node& inner) {
  const ir::NodeKind kind = inner.tail()->kind();
  for (size_t i = 0; i < items.size(); ++i) {
    auto item = items.item(i);
    if (!item) return false;  // the list's length changed
    auto inner_items = items_of(item->value(), inner.is_tuple());
    if (!inner_items || !inner_items->all_have_kind(kind)) return false;
  }
  return items.unchanged();
}

template <typename Value>
[[gnu::noinline, gnu::cold]] void record_sequence_failure(WalkContext& context, const ir::Node& node,
                                                          const Value& value, bool length) {
  if (length) {
    context.record(node.is_tuple() ? errors::codes::kTupleLength : errors::codes::kListLength,
                   errors::expected::sequence_length(node.is_tuple(), node.prefix().size(), node.tail() != nullptr),
                   value.text(context));
  } else {
    context.record(errors::codes::kMutatedDuringValidation, std::string(errors::expected::kUnchangedValue),
                   value.text(context));
  }
}

template <typename Value>
[[gnu::noinline]] bool check_sequence(WalkContext& context, const ir::Node& node, const Value& value) {
  auto items = items_of(value, node.is_tuple());
  if (!items) {
    record_kind_violation(context, node, value);
    return false;
  }
  auto prefix = node.prefix();
  const ir::Node* tail = node.tail();
  size_t length = items->size();
  if (tail ? length < prefix.size() : length != prefix.size()) {
    if (context.recording()) record_sequence_failure(context, node, value, true);
    return false;
  }
  if (!context.recording() && prefix.empty() && tail && is_scalar_kind(tail->kind()) &&
      context.depth < kMaxNesting)
    return items->all_have_kind(tail->kind());
  if (!context.recording() && prefix.empty() && tail && is_list_of_scalars(*tail) && context.depth + 1 < kMaxNesting)
    return all_are_lists_of_scalars(*items, *tail);

  bool all = true;
  for (size_t i = 0; i < length; ++i) {
    auto item = items->item(i);
    if (!item) break;  // the list's length changed
    IndexStep step(context, i);
    if (context.check(i < prefix.size() ? prefix[i] : *tail, item->value())) continue;
    all = false;
    if (context.stops_at_first_failure() || context.abort) return false;
  }
  if (!items->unchanged()) {
    if (context.recording()) record_sequence_failure(context, node, value, false);
    return false;
  }
  return all;
}

}  // namespace tarnwick::check
