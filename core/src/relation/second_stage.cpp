// The second stage's entry points; the descriptor stage plugs in here.
#include "relation/second_stage.hpp"

namespace tarnwick::relation {

Relation second_stage_inclusion(const ir::Node&, const ir::Node&, const RelationContext&) {
  return Relation::Undecided;
}

Relation second_stage_emptiness(const ir::Node&, const RelationContext&) { return Relation::Undecided; }

}  // namespace tarnwick::relation
