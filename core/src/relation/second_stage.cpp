// The second stage's entry points: the descriptor stage, reached through an
// adapter that answers its questions about constants and classes with the
// query's Oracle.
#include "relation/second_stage.hpp"

#include "descr/stage.hpp"
#include "relation/oracle_describer.hpp"

namespace tarnwick::relation {
namespace {

Relation relation_of(descr::StageAnswer answer) {
  switch (answer) {
    case descr::StageAnswer::Subset: return Relation::Subset;
    case descr::StageAnswer::NotSubset: return Relation::NotSubset;
    case descr::StageAnswer::Undecided: break;
  }
  return Relation::Undecided;
}

}  // namespace

Relation second_stage_inclusion(const ir::Node& sub, const ir::Node& sup, const RelationContext& context) {
  OracleDescriber describer(*context.oracle);
  return relation_of(descr::descriptor_stage(sub, sup, describer, context.definitions));
}

Relation second_stage_emptiness(const ir::Node& node, const RelationContext& context) {
  OracleDescriber describer(*context.oracle);
  return descr::descriptor_proves_empty(node, describer, context.definitions) ? Relation::Subset : Relation::Undecided;
}

}  // namespace tarnwick::relation
