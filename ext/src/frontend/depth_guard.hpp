// `DepthGuard`: the bound on how deep the frontend may descend. Each thread
// counts its active `build_node` calls, whatever started them (a nested
// Validator construction in a `recursive` builder shares the count); at most
// 129 may be active at once, so a spec that never bottoms out (a class whose
// fields name itself) ends with a refusal instead of exhausting the stack.
#pragma once

#include <cstdint>

namespace tarnwick::frontend {

inline constexpr uint32_t kMaxFrontendDepth = 129;

// The calling thread's count of active `build_node` calls.
uint32_t& frontend_depth() noexcept;

// Raises the refusal for a build that would pass the bound.
void refuse_depth();

class DepthGuard {
 public:
  // Enters one level, or refuses with NotImplementedError and leaves the
  // counter as it was; check `entered()`. The counter is reached once.
  DepthGuard() : depth_(frontend_depth()) {
    if (depth_ + 1 > kMaxFrontendDepth) {
      refuse_depth();
      return;
    }
    ++depth_;
    entered_ = true;
  }
  ~DepthGuard() {
    if (entered_) --depth_;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

  bool entered() const noexcept { return entered_; }

 private:
  uint32_t& depth_;
  bool entered_ = false;
};

}  // namespace tarnwick::frontend
