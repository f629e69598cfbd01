// `OnceCell`: state initialised once, on first need, by code that calls into
// the interpreter (process-wide cells, and each validator's precompute). Concurrent first users are serialised; a thread
// that waits for another's initialisation detaches from the interpreter while
// it waits, so it never blocks a thread that needs the interpreter to finish.
// A failed initialisation leaves the cell empty and the next caller retries.
#pragma once

#include <atomic>
#include <mutex>

#include "py/python.hpp"

namespace tarnwick::py {

template <typename T>
class OnceCell {
 public:
  // Returns the value, running `init(T&) -> bool` (false with a Python error
  // set) if nobody has completed it yet; null with the error set on failure.
  template <typename Init>
  T* get(Init&& init) {
    if (ready_.load(std::memory_order_acquire)) return &value_;
    lock();
    if (!ready_.load(std::memory_order_relaxed)) {
      if (!init(value_)) {
        unlock();
        return nullptr;
      }
      ready_.store(true, std::memory_order_release);
    }
    unlock();
    return &value_;
  }

  // The value if complete, else null; never initialises.
  T* peek() noexcept { return ready_.load(std::memory_order_acquire) ? &value_ : nullptr; }

 private:
  void lock() {
#if PY_VERSION_HEX >= 0x030D0000
    PyMutex_Lock(&mutex_);  // detaches from the interpreter while blocked
#else
    if (mutex_.try_lock()) return;
    Py_BEGIN_ALLOW_THREADS
    mutex_.lock();
    Py_END_ALLOW_THREADS
#endif
  }
  void unlock() {
#if PY_VERSION_HEX >= 0x030D0000
    PyMutex_Unlock(&mutex_);
#else
    mutex_.unlock();
#endif
  }

  std::atomic<bool> ready_{false};
  T value_{};
#if PY_VERSION_HEX >= 0x030D0000
  PyMutex mutex_{};
#else
  std::mutex mutex_;
#endif
};

}  // namespace tarnwick::py
