// The process-wide fallback violation.
#include "errors/violation.hpp"

#include "errors/codes.hpp"
#include "errors/expected.hpp"

namespace tarnwick::errors {

const Violation& fallback_violation() {
  // Built once on first use, with an empty path and an empty value, so its message line has no
  // "at" prefix.
  static const Violation fallback{{}, std::string(expected::kSchemaMember), std::string(), codes::kValidationError};
  return fallback;
}

}  // namespace tarnwick::errors
