// `decide_join` and `decide_meet`: join and meet that also fold what can be
// decided from the members' shapes alone — a join covering every region is
// the top, a meet of disjoint kinds the bottom — without asking anything
// about constants or classes. Used by simplification.
#pragma once

#include <vector>

#include "ir/node.hpp"

namespace tarnwick::ir {

Node decide_join(std::vector<Node> members);
Node decide_meet(std::vector<Node> members);

// Whether no value can belong to both, judged from kinds alone.
bool shapes_disjoint(const Node& a, const Node& b);

}  // namespace tarnwick::ir
