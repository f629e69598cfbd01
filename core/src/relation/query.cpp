// The query driver.
#include "relation/query.hpp"

#include "relation/emptiness.hpp"
#include "relation/inclusion.hpp"
#include "relation/second_stage.hpp"

namespace tarnwick::relation {

namespace {

// Each run starts with an empty assumption stack. The second stage is consulted only when the
// first stage stays Undecided.
Relation run_inclusion(const ir::Node& sub, const ir::Node& sup, const RelationContext& context) {
  AssumptionStack assumptions;
  Relation answer = decide_inclusion(sub, sup, context, assumptions);
  if (answer == Relation::Undecided) answer = second_stage_inclusion(sub, sup, context);
  return answer;
}

}  // namespace

Relation query_inclusion(const ir::Node& sub, const ir::Node& sup, std::span<const ir::Node> definitions,
                         Oracle& oracle) {
  // A fresh QueryState per query, so budget and nesting start anew.
  QueryState state;
  return run_inclusion(sub, sup, RelationContext{&oracle, definitions, &state});
}

bool query_equivalence(const ir::Node& a, const ir::Node& b, std::span<const ir::Node> definitions, Oracle& oracle) {
  QueryState state;
  RelationContext context{&oracle, definitions, &state};
  // Both directions share one state and budget. Undecided counts as false, and a failing first
  // direction skips the second.
  if (run_inclusion(a, b, context) != Relation::Subset) return false;
  return run_inclusion(b, a, context) == Relation::Subset;
}

bool query_emptiness(const ir::Node& node, std::span<const ir::Node> definitions, Oracle& oracle) {
  QueryState state;
  RelationContext context{&oracle, definitions, &state};
  // Subset here means proved empty. The second stage can only turn Undecided into true when it
  // proves emptiness.
  switch (emptiness_of(node, context)) {
    case Relation::Subset:
      return true;
    case Relation::NotSubset:
      return false;
    default:
      return second_stage_emptiness(node, context) == Relation::Subset;
  }
}

}  // namespace tarnwick::relation
