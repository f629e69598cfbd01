// `Violation`: one failure the validation walk found — where (path), what the
// schema wanted there (expected), what was found (value) and a stable code.
// Created complete and never changed; owned by the walk, then by the raised
// error's carrier.
#pragma once

#include <string>

#include "errors/path.hpp"

namespace tarnwick::errors {

struct Violation {
  Path path;
  std::string expected;  // UTF-8
  std::string value;     // UTF-8
  const char* code;      // one of errors/codes.hpp
};

// The violation reported when a failed check recorded none: at the root,
// code "validation_error". One instance per process.
const Violation& fallback_violation();

}  // namespace tarnwick::errors
