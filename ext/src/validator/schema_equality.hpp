// Equality and hashing of validators across two schemas, each node read
// against its own pool: constants compare by exact type and `==`, union and
// intersection members, clauses and constraints as multisets. Neither ever
// raises: an exception from a constant's `__eq__`, `__bool__` or `__hash__`
// is discarded (the pair counts as unequal; the hash part is left out).
#pragma once

#include <cstdint>

#include "ir/schema.hpp"
#include "py/python.hpp"

namespace tarnwick::validator {

bool schemas_equal(const ir::Schema& a, const ir::Schema& b);

// SipHash-1-3 (zero key) over the schema's canonical stream; never -1.
Py_hash_t schema_hash(const ir::Schema& schema);

}  // namespace tarnwick::validator
