// Structural equality and the total order on nodes of one schema.
//
// Equality deduplicates union members and clauses and finds complementary
// pairs; the order sorts union and intersection members and clause lists into
// the normal form. Pool indices compare as numbers, so both are meaningful
// only inside one schema. Neither follows back edges.
#pragma once

#include "ir/node.hpp"

namespace tarnwick::ir {

bool structurally_equal(const Node& a, const Node& b) noexcept;

// Negative, zero or positive as a sorts before, with, or after b.
int compare(const Node& a, const Node& b) noexcept;

// The constraint order: by variant, then by stored value (pattern text for Regex).
int compare_constraint(const Constraint& a, const Constraint& b) noexcept;

int compare_clauses(const Clause& a, const Clause& b) noexcept;
bool clauses_equal(const Clause& a, const Clause& b) noexcept;

// Raw byte order of field names (shorter first on a common prefix).
int compare_names(std::string_view a, std::string_view b) noexcept;

}  // namespace tarnwick::ir
