// The per-thread operation budget of the descriptor stage.
#include "descr/budget.hpp"

namespace tarnwick::descr {
namespace {
// Starts full in each thread, so calls made outside any scope draw on a full budget as well.
thread_local uint32_t budget = kOperationBudget;
}

bool take_operation() noexcept {
  if (budget == 0) return false;
  --budget;
  return true;
}

void take_operation_if_any() noexcept {
  if (budget != 0) --budget;
}

uint32_t operations_left() noexcept { return budget; }

// Saves the caller's remainder and resets the counter. The destructor puts the remainder back, so
// units spent inside never reduce the outer stage's count.
OperationBudgetScope::OperationBudgetScope() noexcept : saved_(budget) { budget = kOperationBudget; }
OperationBudgetScope::~OperationBudgetScope() { budget = saved_; }

}  // namespace tarnwick::descr
