// The descriptor stage's operation budget: a per-thread counter that every
// Descriptor join and meet, every pair of lines or guards combined and every
// container operation spends. A build or a difference sets it to 4096 for its
// duration (`OperationBudgetScope`) and restores the previous value on exit,
// so a nested stage never steals from the one around it.
#pragma once

#include <cstdint>

namespace tarnwick::descr {

inline constexpr uint32_t kOperationBudget = 4096;

// Takes one unit; false when none is left (the caller fails).
bool take_operation() noexcept;
// Takes one unit when any is left; never fails.
void take_operation_if_any() noexcept;
uint32_t operations_left() noexcept;

class OperationBudgetScope {
 public:
  OperationBudgetScope() noexcept;
  ~OperationBudgetScope();
  OperationBudgetScope(const OperationBudgetScope&) = delete;
  OperationBudgetScope& operator=(const OperationBudgetScope&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace tarnwick::descr
