// The one place where the walk meets the regular-expression engine: compiling
// a `Regex` constraint's pattern text for whole-text matching, and asking
// whether a text matches it. The precompute stores what `compile_pattern`
// returns; the constraint check calls `pattern_matches`. Patterns that do not
// compile get no entry, and such a constraint fails every value.
#pragma once

#include <memory>
#include <string_view>

namespace tarnwick::check {

struct CompiledPattern;

// Null when the pattern does not compile.
std::shared_ptr<const CompiledPattern> compile_pattern(std::string_view pattern_text);

// 1 when the whole UTF-8 `text` matches, 0 when it does not, -1 with
// MemoryError set when the engine's scratch space could not be allocated.
int pattern_matches(const CompiledPattern& pattern, std::string_view text) noexcept;

}  // namespace tarnwick::check
