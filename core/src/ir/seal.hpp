// Sealing: the last step of every path that makes a validator from a newly
// built term. Measures the root and the definitions it reaches, refuses a
// term past a size bound or holding a placeholder no running builder owns,
// and drops the definitions the root cannot reach (renumbering back edges).
// The bounds keep every later native recursion over the term (walk,
// rendering, relations) safely shallow.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ir/schema.hpp"

namespace tarnwick::ir {

struct SealError {
  std::string message;  // the user-facing text (raised as ValueError)
};

struct TermSize {
  uint64_t depth = 0;
  uint64_t nodes = 0;
  bool unresolved = false;
};

// Depth, node count (saturating) and unresolved placeholders of one tree,
// not following back edges; computed with an explicit work list, once per
// distinct shared subterm.
TermSize measure(const Node& tree);

std::variant<Schema, SealError> seal(ConstantPool pool, std::vector<Node> definitions, Node root);

}  // namespace tarnwick::ir
