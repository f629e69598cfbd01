// Where the extension compiles pattern texts: admission compiles a pattern to
// know that it compiles, and the validator's precompute compiles it again for
// matching. The two meet on one thread, one right after the other, so
// admission hands its matcher over instead of throwing it away: it keeps the
// last few it made in a small per-thread list, and the precompute takes the
// one for its text (taking removes it, so each compilation serves one
// validator). A text with no matcher waiting is compiled afresh.
#pragma once

#include <string_view>

#include "regex/matcher.hpp"

namespace tarnwick::patterns {

// Compiles `text` as a whole-text pattern and keeps the matcher on this
// thread for `matcher_for`.
regex::Result<regex::Matcher> compile_admitted(std::string_view text) noexcept;

// The whole-text matcher of `text`: the one admission left on this thread,
// or a new compilation.
regex::Result<regex::Matcher> matcher_for(std::string_view text) noexcept;

}  // namespace tarnwick::patterns
