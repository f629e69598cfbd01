// Checking sets and frozensets.
#include "check/walk/sets.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "check/walk/dispatch.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"

namespace tarnwick::check {
namespace {

// One failed element's own violations and the key that orders it among the other failed elements.
struct FailedElement {
  std::string key;  // first violation's value text, a space, its code
  ViolationList violations;
};

std::string sort_key(const WalkContext& context, const ViolationList& violations) {
  // An element that listed nothing gets the empty key and sorts before every other; otherwise a
  // first violation with value text x and code c gives "x c".
  if (violations.listed.empty()) return std::string();
  const errors::Violation& first = context.violation(violations.listed.front());
  return first.value + " " + first.code;
}

// Reads the next element; false at the end or on a failure, which is then
// recorded (an ordinary exception means the set changed size).
bool next_element(WalkContext& context, PyObject* iterator, py::Owned& element, const PyValue& value,
                  bool& failed) {
  element = py::Owned::steal(PyIter_Next(iterator));
  if (element) return true;
  // A null from PyIter_Next with no exception set is the end of the set.
  if (!PyErr_Occurred()) return false;
  failed = true;
  // Unless fold_exception returns true, the exception is taken as the set changing size during
  // iteration and is reported as a mutation when recording.
  if (!context.fold_exception() && context.recording())
    context.record(errors::codes::kMutatedDuringValidation, std::string(errors::expected::kUnchangedValue),
                   value.text(context));
  return false;
}

}  // namespace

bool check_set(WalkContext& context, const ir::Node& node, const PyValue& value) {
  bool type_ok = node.is_frozen() ? PyFrozenSet_Check(value.object) : PySet_Check(value.object);
  if (!type_ok) {
    record_kind_violation(context, node, value);
    return false;
  }
  const ir::Node& element_node = node.element();
  // The base type's own iterator (shared by set and frozenset).
  py::Owned iterator = py::Owned::steal(PySet_Type.tp_iter(value.object));
  if (!iterator) {
    // No iterator: the exception is folded and the check fails without a violation of its own.
    context.fold_exception();
    return false;
  }
  bool failed = false;
  py::Owned element;
  if (!context.recording()) {
    // The type test replaces a dispatch per element only while the depth is below kMaxNesting; at
    // the bound each element goes through context.check.
    bool scalar = is_scalar_kind(element_node.kind()) && context.depth < kMaxNesting;
    while (next_element(context, iterator.get(), element, value, failed)) {
      PyValue item{element.get()};
      if (scalar ? !item.has_kind(element_node.kind()) : !context.check(element_node, item)) return false;
    }
    // Even when every element read matched, a failed iteration makes the set fail.
    return !failed;
  }
  std::vector<FailedElement> failures;
  while (next_element(context, iterator.get(), element, value, failed)) {
    ViolationList own;
    bool ok;
    {
      // Each element collects into its own list, so its violations move as a unit when the
      // failures are sorted.
      SubWalk sub(context, context.mode, &own);
      ok = context.check(element_node, PyValue{element.get()});
    }
    // An abort returns before any collected failure is appended.
    if (context.abort) return false;
    if (!ok) failures.push_back(FailedElement{sort_key(context, own), std::move(own)});
  }
  if (failures.empty()) return !failed;
  if (failed && context.mode == WalkMode::FailFast) return false;  // the mutation is the one report
  // Equal keys keep iteration order; distinct keys give the same report whatever the hash order.
  std::stable_sort(failures.begin(), failures.end(),
                   [](const FailedElement& a, const FailedElement& b) { return a.key < b.key; });
  // Fail-fast reports only the failed element with the smallest key.
  size_t reported = context.mode == WalkMode::FailFast ? 1 : failures.size();
  for (size_t i = 0; i < reported; ++i) context.violations->append(failures[i].violations);
  return false;
}

}  // namespace tarnwick::check
