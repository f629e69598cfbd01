// Handing a walk's pending fatal exception back to the interpreter, and
// the violations a failed call reports.
#include "check/walk/run.hpp"

#include <string>

#include "errors/codes.hpp"
#include "errors/expected.hpp"

namespace tarnwick::check {

void restore_exception(py::Owned exception) {
#if PY_VERSION_HEX >= 0x030C0000
  // The reference released from the Owned passes to the interpreter, which keeps it as the current
  // exception.
  PyErr_SetRaisedException(exception.release());
#else
  // PyErr_Restore steals all three arguments. The type therefore gets its own reference, and
  // PyException_GetTraceback already returns a new one.
  PyObject* value = exception.release();
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Py_INCREF(type);
  PyErr_Restore(type, value, PyException_GetTraceback(value));
#endif
}

// Positions may repeat in the list, so the taken flags keep only the first occurrence. For
// example, [2, 0, 2] yields entries 2 then 0. The extra reserved slot is for the cap violation.
std::vector<errors::Violation> reported_violations(ViolationStore& store, const ViolationList& list) {
  std::vector<errors::Violation> reported;
  reported.reserve(list.listed.size() + 1);
  std::vector<bool> taken;
  for (uint32_t position : list.listed) {
    if (position >= taken.size()) taken.resize(size_t(position) + 1);
    if (taken[position]) continue;
    taken[position] = true;
    reported.push_back(store.take(position));
  }
  if (list.omitted > 0)
    reported.push_back(errors::Violation{{}, errors::expected::violation_cap(kMaxListedViolations),
                                         std::to_string(list.omitted) + " more", errors::codes::kTooManyErrors});
  return reported;
}

}  // namespace tarnwick::check
