// `cut_text`: the bound every rendered text in a message obeys — at most 80
// characters, and a longer text is cut to its first 80 followed by "...".
// Characters are Unicode code points, so a cut never splits one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::errors {

inline constexpr size_t kMaxTextCharacters = 80;

// `utf8` is cut after kMaxTextCharacters code points (counted as the bytes
// that do not continue a sequence, so malformed input is still bounded).
std::string cut_text(std::string_view utf8);

// The text used for anything that cannot be rendered.
inline constexpr std::string_view kUnrepresentable = "<unrepresentable>";

}  // namespace tarnwick::errors
