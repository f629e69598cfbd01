// Choosing what a failed union reports.
#include "check/walk/set_operators.hpp"

#include <cstring>

namespace tarnwick::check {
namespace {

bool is_signal(const char* code) {
  namespace codes = errors::codes;
  for (const char* signal : {codes::kMutatedDuringValidation, codes::kRecursionLimit, codes::kPredicateError,
                             codes::kRecursionLoop})
    if (std::strcmp(code, signal) == 0) return true;
  return false;
}

// The largest path length among the violations, below the union's own.
size_t branch_depth(const std::vector<errors::Violation>& violations, size_t union_depth) {
  size_t deepest = 0;
  for (const errors::Violation& violation : violations)
    if (violation.path.size() > union_depth) deepest = std::max(deepest, violation.path.size() - union_depth);
  return deepest;
}

void append(WalkContext& context, std::vector<errors::Violation>& violations) {
  if (context.mode == WalkMode::FailFast) {
    context.violations->push_back(std::move(violations.front()));
    return;
  }
  for (errors::Violation& violation : violations) context.violations->push_back(std::move(violation));
}

}  // namespace

bool report_union_branch(WalkContext& context, std::vector<std::vector<errors::Violation>>& branches) {
  std::vector<errors::Violation>* best = nullptr;
  size_t best_depth = 0;
  std::vector<errors::Violation>* signal = nullptr;
  for (std::vector<errors::Violation>& branch : branches) {
    if (branch.empty()) continue;
    size_t depth = branch_depth(branch, context.path.size());
    if (!best || depth > best_depth) {
      best = &branch;
      best_depth = depth;
    }
    if (!signal) {
      for (const errors::Violation& violation : branch)
        if (is_signal(violation.code)) {
          signal = &branch;
          break;
        }
    }
  }
  std::vector<errors::Violation>* reported = best && best_depth > 0 ? best : signal;
  if (!reported) return false;
  append(context, *reported);
  return true;
}

}  // namespace tarnwick::check
