// Choosing what a failed union reports, and what a failed intersection
// reports once.
#include "check/walk/set_operators.hpp"

#include <cstring>
#include <unordered_set>

namespace tarnwick::check {
namespace {

// The codes that make a failing union branch worth reporting even when it got no deeper than the
// union's own position.
bool is_signal(const char* code) {
  namespace codes = errors::codes;
  for (const char* signal : {codes::kMutatedDuringValidation, codes::kRecursionLimit, codes::kPredicateError,
                             codes::kRecursionLoop})
    if (std::strcmp(code, signal) == 0) return true;
  return false;
}

// The largest path length among the listed violations, below the union's own.
size_t branch_depth(const WalkContext& context, const ViolationList& violations, size_t union_depth) {
  size_t deepest = 0;
  for (uint32_t position : violations.listed) {
    size_t length = context.violation(position).path.size();
    // Only violations below the union's own path count: a union at path length 2 whose branch
    // lists violations at lengths 2 and 5 has depth 3, and a branch failing only at the union's
    // position has depth 0.
    if (length > union_depth) deepest = std::max(deepest, length - union_depth);
  }
  return deepest;
}

bool has_signal(const WalkContext& context, const ViolationList& violations) {
  for (uint32_t position : violations.listed)
    if (is_signal(context.violation(position).code)) return true;
  return false;
}

void append(WalkContext& context, const ViolationList& violations) {
  // Fail-fast keeps just the branch's first listed violation; the branch's omitted count is not
  // carried over.
  if (context.mode == WalkMode::FailFast) {
    if (!violations.listed.empty()) context.violations->add(violations.listed.front());
    return;
  }
  context.violations->append(violations);
}

}  // namespace

bool report_union_branch(WalkContext& context, std::vector<ViolationList>& branches) {
  const ViolationList* best = nullptr;
  size_t best_depth = 0;
  const ViolationList* signal = nullptr;
  for (const ViolationList& branch : branches) {
    if (branch.listed.empty()) continue;
    size_t depth = branch_depth(context, branch, context.path.size());
    // The strict comparison keeps the earliest of branches that tie on depth.
    if (!best || depth > best_depth) {
      best = &branch;
      best_depth = depth;
    }
    if (!signal && has_signal(context, branch)) signal = &branch;
  }
  // The deepest branch wins only when it went below the value; otherwise the first branch holding
  // a signal, and with neither the caller records a union_error.
  const ViolationList* reported = best && best_depth > 0 ? best : signal;
  if (!reported) return false;
  append(context, *reported);
  return true;
}

void drop_repeated(WalkContext& context, RecordMark start, RecordMark member) {
  std::vector<uint32_t>& listed = context.violations->listed;
  // Nothing to do when the member listed nothing or no earlier member listed anything.
  if (listed.size() == member.listed || member.listed == start.listed) return;
  // Positions name violations in the store, so a memoized explanation listed again by a later
  // member has the same position and is found here.
  std::unordered_set<uint32_t> earlier(listed.begin() + std::ptrdiff_t(start.listed),
                                       listed.begin() + std::ptrdiff_t(member.listed));
  // remove_if keeps the member's new violations in the order they were found.
  auto kept = std::remove_if(listed.begin() + std::ptrdiff_t(member.listed), listed.end(),
                             [&](uint32_t position) { return earlier.count(position) != 0; });
  bool all_repeated = kept == listed.begin() + std::ptrdiff_t(member.listed);
  listed.erase(kept, listed.end());
  // A member that listed nothing new repeated an explanation; what that
  // explanation counted past the cap was counted already.
  if (all_repeated) context.violations->omitted = member.omitted;
}

bool failed_as_a_whole(const WalkContext& context, RecordMark mark) {
  const std::vector<uint32_t>& listed = context.violations->listed;
  for (size_t i = mark.listed; i < listed.size(); ++i)
    if (context.violation(listed[i]).path.size() == context.path.size()) return true;
  return false;
}

}  // namespace tarnwick::check
