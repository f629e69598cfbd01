// The map-key check: a key schema of a mapping or a record clause must be a
// key type or a Literal, never a refinement. A refined key narrows which keys
// the clause governs, which a map key cannot express, so it is refused before
// the value is built. Complements are looked through, and unions and
// intersections are inspected member by member.
#pragma once

#include <optional>

#include "ir/node.hpp"
#include "py/python.hpp"

namespace tarnwick::frontend {

// True when `key` carries no constraint anywhere the check looks.
bool is_plain_key(const ir::Node& key);

// The refusal of a refined key, quoting the key as written.
std::nullopt_t refuse_refined_key(PyObject* written_key);

}  // namespace tarnwick::frontend
