// The relation queries as the validator methods ask them: inclusion of one
// root in another (`relation_to`, `is_subtype_of`), mutual inclusion
// (`is_equivalent`) and emptiness (`is_empty`). Each runs the structural
// stage under a fresh budget of one million units and, when that answers
// Undecided, the second stage. Both roots index one pool and one list of
// definitions.
#pragma once

#include <span>

#include "relation/oracle.hpp"
#include "relation/relation.hpp"

namespace tarnwick::relation {

Relation query_inclusion(const ir::Node& sub, const ir::Node& sup, std::span<const ir::Node> definitions,
                         Oracle& oracle);

// One budget for both directions; the second runs only if the first is Subset.
bool query_equivalence(const ir::Node& a, const ir::Node& b, std::span<const ir::Node> definitions, Oracle& oracle);

// True only when the node is proved empty.
bool query_emptiness(const ir::Node& node, std::span<const ir::Node> definitions, Oracle& oracle);

}  // namespace tarnwick::relation
