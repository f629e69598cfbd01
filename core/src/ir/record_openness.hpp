// Opening and closing records: `open_node` admits undeclared keys with any
// value in every record of a term, `close_node` admits only declared keys.
// Both read the term, not the set it denotes, and stop at clause keys and
// values (records there are left as they are). Back edges are kept; the
// caller rewrites each definition the same way.
#pragma once

#include "ir/rewrite.hpp"

namespace tarnwick::ir {

enum class Openness { Open, Closed };

// The rewritten node, or std::nullopt when nothing changed.
Rewritten rewrite_openness(const Node& node, Openness mode);

}  // namespace tarnwick::ir
