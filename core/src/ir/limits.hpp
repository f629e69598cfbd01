// The size bounds every sealed schema satisfies; published to Python as the
// module constants of the same names.
#pragma once

#include <cstdint>

namespace tarnwick::ir {

inline constexpr uint64_t MAX_SCHEMA_DEPTH = 128;
inline constexpr uint64_t MAX_DEFINITIONS = 128;
inline constexpr uint64_t MAX_SCHEMA_NODES = 100000;

}  // namespace tarnwick::ir
