// `CollectorPause`: keeps the cyclic garbage collector from running while a
// large acyclic result is built (a parsed JSON document). The interpreter
// counts every new container towards its next collection, so building tens of
// thousands of lists and dicts would otherwise scan the young ones over and
// over, though none of them can be garbage yet: about a fifth of `load`'s
// time. The collector is restored on scope exit, and the debt it counted runs
// in one pass at the next allocation. Only where the GIL is held throughout
// the build (no Python code runs inside it, so no other thread can see the
// collector paused); a free-threaded build leaves the collector alone.
#pragma once

#include "py/python.hpp"

namespace tarnwick::py {

class CollectorPause {
 public:
#ifdef Py_GIL_DISABLED
  CollectorPause() noexcept = default;
#else
  CollectorPause() noexcept : was_enabled_(PyGC_Disable() == 1) {}
  ~CollectorPause() {
    if (was_enabled_) PyGC_Enable();
  }

 private:
  bool was_enabled_;
#endif
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;
};

}  // namespace tarnwick::py
