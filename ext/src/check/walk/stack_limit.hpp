// How far down the native stack an explaining walk may go. Explaining takes
// larger frames than deciding, so a value the deciding walk takes to the
// nesting bound could exhaust a small thread stack (a 256 KiB thread is
// common) while it is explained. The explaining walk therefore also stops,
// with the nesting violation, where the calling thread's stack has less
// than a margin left: the margin covers what runs below the last dispatch
// (rendering a value, recording a violation, a predicate's Python frames).
// The thread's stack bounds are read once per thread; where they cannot be
// read, the walk may use a fixed budget below the frame it began in.
#pragma once

#include <cstdint>

#include "ir/stack_scale.hpp"

namespace tarnwick::check {

inline constexpr uintptr_t kExplainingStackMargin = 64 * 1024 * ir::kStackScale;
inline constexpr uintptr_t kExplainingStackFallback = 160 * 1024 * ir::kStackScale;

// The lowest frame address an explaining walk that began at `origin` may
// dispatch from (stacks grow down on every supported platform).
uintptr_t explaining_stack_limit(uintptr_t origin) noexcept;

}  // namespace tarnwick::check
