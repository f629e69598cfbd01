// Runs a test body on a thread with a small native stack (256 KiB, scaled
// for sanitizer builds), so that any walk over a term that recursed without
// bound would overflow it and crash the test.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "ir/stack_scale.hpp"

namespace tarnwick::test_support {

inline constexpr size_t kSmallStack = 256 * 1024 * ir::kStackScale;

inline void on_small_stack(std::function<void()> body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallStack), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace tarnwick::test_support
