// Message lines: the one-line English rendering of a violation
// ("at items[2].name: expected str, got 5 [string_type]") and the summary
// that becomes a raised error's `str()`.
#pragma once

#include <span>
#include <string>

#include "errors/violation.hpp"

namespace tarnwick::errors {

// "at <path>: " (only for a non-empty path), then
// "expected <expected>, got <value> [<code>]". A key segment is written bare
// when first and after "." otherwise; every other segment as "[<number>]".
std::string message_line(const Violation& violation);

// One violation: its line; none: the fallback violation's line; n >= 2:
// "n validation errors:" followed by each line on a line of its own.
std::string summary_text(std::span<const Violation> violations);

}  // namespace tarnwick::errors
