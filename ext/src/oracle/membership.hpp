// Membership as the Oracle asks it: whether a pooled constant, or a member
// of an enumeration, belongs to a node of the query's combined schema. The
// walk runs in Decide mode with no precompute (names are made per lookup,
// unions tried member by member, patterns compiled on the spot). A fatal
// exception met during the walk is dropped: the answer is then "no".
#pragma once

#include <vector>

#include "ir/constant_pool.hpp"
#include "ir/node.hpp"
#include "py/python.hpp"

namespace tarnwick::oracle {

bool decide_member(const ir::Node& node, PyObject* value, const ir::ConstantPool& pool,
                   const std::vector<ir::Node>& definitions);

}  // namespace tarnwick::oracle
