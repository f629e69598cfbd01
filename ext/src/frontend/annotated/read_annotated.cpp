// Building the base, reading every metadata item, admitting each
// constraint, then sorting and deduplicating the constraint list.
#include "frontend/annotated/read_annotated.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "frontend/annotated/admission.hpp"
#include "frontend/annotated/metadata.hpp"
#include "frontend/build_node.hpp"
#include "ir/interning.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Constraint;

// Kind first (Ge .. Regex), then the payload: index or length ascending,
// pattern text by bytes.
bool precedes(const Constraint& a, const Constraint& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.kind == ir::ConstraintKind::Regex) return ir::view(a.pattern) < ir::view(b.pattern);
  return a.value < b.value;
}

bool same(const Constraint& a, const Constraint& b) { return !precedes(a, b) && !precedes(b, a); }

void normalise(std::vector<Constraint>& constraints) {
  std::stable_sort(constraints.begin(), constraints.end(), precedes);
  constraints.erase(std::unique(constraints.begin(), constraints.end(), same), constraints.end());
}

}  // namespace

std::optional<ir::Node> read_annotated(PyObject* origin, PyObject* metadata, BuildContext& context) {
  std::optional<ir::Node> base = build_node(origin, context);
  if (!base) return std::nullopt;
  // The metadata tuple is held, so reading an item cannot free the rest.
  py::Owned items = py::Owned::borrow(metadata);
  std::vector<Constraint> constraints;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(metadata); ++i)
    if (!read_metadata(PyTuple_GET_ITEM(metadata, i), constraints, context, 0)) return std::nullopt;
  for (const Constraint& constraint : constraints)
    if (!admits(*base, constraint, context)) return std::nullopt;
  if (constraints.empty()) return base;
  normalise(constraints);
  return ir::Node::refined(ir::intern_node(std::move(*base)), ir::make_constraint_list(std::move(constraints)));
}

}  // namespace tarnwick::frontend
