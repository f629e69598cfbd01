// The descriptor stage: two builds, one meet with a complement, one emptiness.
#include "descr/stage.hpp"

#include <vector>

#include "descr/budget.hpp"
#include "descr/build.hpp"

namespace tarnwick::descr {
namespace {

// Whether a back edge or placeholder occurs anywhere below `root`.
bool mentions_recursion(const ir::Node& root) {
  // Depth-first search with an explicit stack instead of recursion.
  std::vector<const ir::Node*> work{&root};
  while (!work.empty()) {
    const ir::Node& node = *work.back();
    work.pop_back();
    if (node.kind() == ir::NodeKind::BackEdge || node.kind() == ir::NodeKind::Placeholder) return true;
    ir::for_each_child(node, [&](const ir::Node& child) { work.push_back(&child); });
  }
  return false;
}

// Gives the emptiness check its own OperationBudgetScope.
Answer inhabited_within_budget(const Descriptor& d) {
  OperationBudgetScope budget;
  return inhabited(d);
}

}  // namespace

// Decides sub within sup by checking that sub, over-approximated, has nothing outside sup,
// under-approximated. An empty sub is a subset of anything, so sup is not built in that case.
StageAnswer descriptor_stage(const ir::Node& sub, const ir::Node& sup, Describer& describer,
                             std::span<const ir::Node> definitions) {
  // Recursion is approximated only when definitions exist, so a witness found in that case may be
  // spurious.
  const bool approximated = !definitions.empty() && (mentions_recursion(sub) || mentions_recursion(sup));
  std::optional<Descriptor> left = build_descriptor(sub, describer, definitions, Polarity::Over);
  if (!left) return StageAnswer::Undecided;
  if (inhabited_within_budget(*left) == Answer::Empty) return StageAnswer::Subset;
  std::optional<Descriptor> right = build_descriptor(sup, describer, definitions, Polarity::Under);
  if (!right) return StageAnswer::Undecided;
  Answer outside;
  {
    // The meet, the complement and the emptiness check share one budget.
    OperationBudgetScope budget;
    std::optional<Descriptor> difference = meet(*left, complement(*right));
    if (!difference) return StageAnswer::Undecided;
    outside = inhabited(*difference);
  }
  if (outside == Answer::Empty) return StageAnswer::Subset;
  // NotSubset is claimed only when neither side went through an approximated recursion.
  if (outside == Answer::Inhabited && !approximated) return StageAnswer::NotSubset;
  return StageAnswer::Undecided;
}

// A failed build proves nothing, so the result is false.
bool descriptor_proves_empty(const ir::Node& node, Describer& describer, std::span<const ir::Node> definitions) {
  std::optional<Descriptor> d = build_descriptor(node, describer, definitions, Polarity::Over);
  return d && inhabited_within_budget(*d) == Answer::Empty;
}

}  // namespace tarnwick::descr
