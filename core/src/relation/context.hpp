// `RelationContext`: what every step of one relation query reads — the
// Oracle, the definitions of the combined schema, and the query's shared
// state: the work budget and the nesting guard.
//
// The budget counts entries into the recursive steps (inclusion, emptiness,
// tuple cover); a query that spends it answers Undecided. The nesting guard
// bounds how deep the steps may recurse on the native stack, both by a count
// and by the bytes of stack used since the query began, so a query finishes
// on a small thread stack whatever the schema; past the bound a step answers
// Undecided, which is always sound.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "ir/node.hpp"
#include "ir/stack_scale.hpp"
#include "relation/kinds.hpp"
#include "relation/oracle.hpp"
#include "relation/relation.hpp"

namespace tarnwick::relation {

inline constexpr uint32_t kQueryBudget = 1'000'000;
inline constexpr uint32_t kMaxNesting = 600;
inline constexpr uintptr_t kMaxStackBytes = 96 * 1024 * ir::kStackScale;

struct QueryState {
  uint32_t budget = kQueryBudget;
  uint32_t nesting = 0;
  uintptr_t stack_origin = 0;  // set by the first guard entered
};

struct RelationContext {
  Oracle* oracle;
  std::span<const ir::Node> definitions;
  QueryState* state;

  // Takes one unit of work; false when the budget is spent.
  bool spend() const noexcept {
    if (state->budget == 0) return false;
    --state->budget;
    return true;
  }
};

// One level of recursion; `entered()` is false past the nesting bound.
class NestingGuard {
 public:
  explicit NestingGuard(QueryState& state) noexcept : state_(state) {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (state.stack_origin == 0) state.stack_origin = here;
    uintptr_t used = state.stack_origin > here ? state.stack_origin - here : here - state.stack_origin;
    entered_ = state.nesting < kMaxNesting && used < kMaxStackBytes;
    if (entered_) ++state.nesting;
  }
  ~NestingGuard() {
    if (entered_) --state_.nesting;
  }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool entered() const noexcept { return entered_; }

 private:
  QueryState& state_;
  bool entered_;
};

// The coinductive hypotheses of an inclusion proof: pairs (sub, sup) being
// proved on the current path, pushed before a back edge is unfolded.
using AssumptionStack = std::vector<std::pair<ir::Node, ir::Node>>;

// The kind class of a node's values through Refined wrappers; a Literal by
// its constant's kind.
inline KindClass kind_class(const ir::Node& node, const RelationContext& context) {
  const ir::Node& base = refined_base(node);
  if (base.kind() == ir::NodeKind::Literal) return context.oracle->constant_kind(base.index());
  return structural_kind_class(base);
}

}  // namespace tarnwick::relation
