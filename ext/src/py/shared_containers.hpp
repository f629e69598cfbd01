// Reading lists and dicts that other threads may change at the same time.
// Under a global interpreter lock a borrowed read is safe until the next call
// into the interpreter; a free-threaded interpreter gives no such guarantee,
// so each read here either takes the container's own lock (a critical
// section, which compiles to nothing on other builds) or uses a call that
// returns a strong reference. The extension reads users' containers only
// through these or through calls that lock for themselves.
#pragma once

#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::py {

#ifdef Py_GIL_DISABLED
// Holds an object's lock (a critical section) for its lifetime.
class ObjectLock {
 public:
  explicit ObjectLock(PyObject* object) { PyCriticalSection_Begin(&section_, object); }
  ~ObjectLock() { PyCriticalSection_End(&section_); }
  ObjectLock(const ObjectLock&) = delete;
  ObjectLock& operator=(const ObjectLock&) = delete;

 private:
  PyCriticalSection section_;
};
#endif

// Runs `read()` (which must not call into the interpreter) while holding
// `container`'s lock on a free-threaded build, and returns what it returns.
template <typename Read>
auto with_object_lock([[maybe_unused]] PyObject* container, Read&& read) -> decltype(read()) {
#ifdef Py_GIL_DISABLED
  ObjectLock lock(container);
#endif
  return read();
}

// `dict[key]` as a strong reference: 1 with `found` set, 0 when absent, -1
// with an exception set. Runs the `__eq__` of stored keys whose hash matches.
inline int dict_get_ref(PyObject* dict, PyObject* key, Owned& found) {
#if PY_VERSION_HEX >= 0x030D0000
  PyObject* item = nullptr;
  int result = PyDict_GetItemRef(dict, key, &item);
  found = Owned::steal(item);
  return result;
#else
  PyObject* item = PyDict_GetItemWithError(dict, key);
  if (!item) return PyErr_Occurred() ? -1 : 0;
  found = Owned::borrow(item);
  return 1;
#endif
}

// The entry after `position` as strong references (`PyDict_Next` under the
// dict's lock); false at the end.
inline bool dict_next_ref(PyObject* dict, Py_ssize_t& position, Owned& key, Owned& value) {
  PyObject* next_key = nullptr;
  PyObject* next_value = nullptr;
  bool found = with_object_lock(dict, [&] {
    if (!PyDict_Next(dict, &position, &next_key, &next_value)) return false;
    Py_INCREF(next_key);
    Py_INCREF(next_value);
    return true;
  });
  if (!found) return false;
  // Replaced outside the lock: dropping the previous entry may run code.
  key = Owned::steal(next_key);
  value = Owned::steal(next_value);
  return true;
}

}  // namespace tarnwick::py
