// Reading the calling thread's stack bounds.
#include "check/walk/stack_limit.hpp"

#include <pthread.h>

namespace tarnwick::check {
namespace {

// The lowest address of the calling thread's stack, or 0 when unknown.
uintptr_t read_stack_low() noexcept {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  int failed = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  return failed ? 0 : reinterpret_cast<uintptr_t>(low);
}

}  // namespace

uintptr_t explaining_stack_limit(uintptr_t origin) noexcept {
  thread_local const uintptr_t stack_low = read_stack_low();
  if (stack_low != 0 && origin > stack_low + kExplainingStackMargin) return stack_low + kExplainingStackMargin;
  return origin > kExplainingStackFallback ? origin - kExplainingStackFallback : 0;
}

}  // namespace tarnwick::check
