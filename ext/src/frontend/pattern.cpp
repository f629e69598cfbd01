// Admission of pattern markers. Reading patterns into constraints is not
// built yet: every pattern marker is refused as a form still to come.
#include "frontend/pattern.hpp"

#include "frontend/refusal.hpp"

namespace tarnwick::frontend {

std::optional<ir::Constraint> admit_pattern_marker(PyObject* item, const MarkerClass& entry) {
  return refuse_not_supported_yet(item, "pattern constraints");
}

}  // namespace tarnwick::frontend
