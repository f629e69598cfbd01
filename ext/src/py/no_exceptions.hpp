// `no_exceptions`: the boundary between C++ and the interpreter. Runs a body
// and turns any C++ exception into a Python error (MemoryError for an
// exhausted allocation, SystemError otherwise), returning the C API's failure
// value, so no C++ exception ever crosses into the interpreter.
#pragma once

#include <exception>
#include <new>
#include <utility>

#include "py/python.hpp"

namespace tarnwick::py {

template <typename Body, typename Result>
Result no_exceptions(Body&& body, Result failure) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_SystemError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_SystemError, "tarnwick: unexpected internal error");
  }
  return failure;
}

}  // namespace tarnwick::py
