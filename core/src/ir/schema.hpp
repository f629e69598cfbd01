// `Schema`: what a validator owns — the constants pool, the definitions that
// back edges name, and the root node. Immutable once sealed.
#pragma once

#include <vector>

#include "ir/constant_pool.hpp"
#include "ir/node.hpp"

namespace tarnwick::ir {

struct Schema {
  ConstantPool pool;
  std::vector<Node> definitions;
  Node root;
};

}  // namespace tarnwick::ir
