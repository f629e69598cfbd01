// Rendering of an engine error as the text that callers quote to users.
#include "regex/error.hpp"

namespace tarnwick::regex {

std::string Error::text() const {
  if (!position) return what;
  return what + " at position " + std::to_string(*position);
}

}  // namespace tarnwick::regex
