// How many times more native stack a frame takes in this build than in an
// ordinary one. AddressSanitizer pads every frame with guard zones, so the
// byte bounds that keep deep work off the end of a small thread stack (and
// the small stacks the tests run on) are scaled by this factor there; every
// other build uses them as written.
#pragma once

#include <cstddef>

namespace tarnwick::ir {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kStackScale = 8;
#else
inline constexpr std::size_t kStackScale = 1;
#endif

}  // namespace tarnwick::ir
