// Reading a pattern text into the intermediate form. The dialect: literals and
// escapes, `.`, bracketed classes with ranges, negation, nesting and the set
// operators && -- ~~, ASCII classes [[:alpha:]], Perl classes \d \s \w, Unicode
// properties \p{...}, anchors ^ $ \A \z, word boundaries \b \B, groups (plain,
// non-capturing, named), inline flags i m s x U u, greedy and lazy repetitions,
// alternation and verbose mode. Back-references and look-around are refused.
#pragma once

#include <string_view>

#include "regex/error.hpp"
#include "regex/expr.hpp"
#include "regex/options.hpp"

namespace tarnwick::regex {

Result<Expr> parse(std::string_view pattern, const Options& options);

}  // namespace tarnwick::regex
