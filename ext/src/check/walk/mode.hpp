// `WalkMode`: how much a walk explains. `Decide` only answers membership and
// records nothing (is_valid, `in`, complements, clause matching, the first
// pass over a dict); `Collect` records every independent failure (validate,
// ensure, union branches); `FailFast` stops at the first failure and reports
// exactly one violation (validate with fail_fast=True).
#pragma once

#include <cstdint>

namespace tarnwick::check {

enum class WalkMode : uint8_t {
  Collect = 0,
  FailFast = 1,
  Decide = 2,
};

}  // namespace tarnwick::check
