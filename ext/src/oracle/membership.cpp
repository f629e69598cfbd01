// Deciding membership for relation queries.
#include "oracle/membership.hpp"

#include "check/walk/walk.hpp"

namespace tarnwick::oracle {

bool decide_member(const ir::Node& node, PyObject* value, const ir::ConstantPool& pool,
                   const std::vector<ir::Node>& definitions) {
  // The walk runs with no precompute.
  check::WalkContext context(pool, definitions, nullptr, check::WalkMode::Decide, nullptr, nullptr);
  bool member = context.check(node, check::PyValue{value});
  PyErr_Clear();
  // An error left pending in the context turns a yes into no. The PyErr_Clear before it means the
  // caller never sees an exception from the walk.
  return member && !context.pending_error;
}

}  // namespace tarnwick::oracle
