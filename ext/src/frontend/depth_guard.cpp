// The per-thread frontend depth counter and its refusal.
#include "frontend/depth_guard.hpp"

#include <string>

#include "frontend/refusal.hpp"

namespace tarnwick::frontend {
namespace {

// One counter per thread, so builds running on different threads never add to each other's depth;
// DepthGuard holds a reference to this variable and does all the counting.
thread_local uint32_t depth = 0;

}  // namespace

uint32_t& frontend_depth() noexcept { return depth; }

void refuse_depth() {
  std::string message =
      "schema nesting is too deep to compile: the frontend descended ";
  // The message quotes the bound itself, so with kMaxFrontendDepth at 129 it reads "descended 129
  // levels without reaching a leaf".
  message += std::to_string(kMaxFrontendDepth);
  message +=
      " levels without reaching a leaf. A class whose own type appears in its fields is "
      "recursive and never bottoms out; write it with recursive(...), which ties the fixpoint "
      "explicitly.";
  refuse(message);
}

}  // namespace tarnwick::frontend
