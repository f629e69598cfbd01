// Message lines and the summary of a failed check.
#include "errors/message.hpp"

#include <type_traits>

namespace tarnwick::errors {

namespace {

void append_segment(std::string& out, const PathSegment& segment, bool first) {
  // std::visit dispatches on the active alternative; key segments join with dots, and the other
  // three kinds are written in brackets.
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, KeySegment>) {
          // The path items, 2, name renders as "items[2].name": the dot is left off only before a
          // key in first place.
          if (!first) out += '.';
          out += s.text();
        } else {
          out += '[';
          if constexpr (std::is_same_v<S, BigIntKeySegment>) {
            out += s.decimal;
          } else if constexpr (std::is_same_v<S, IntKeySegment>) {
            out += std::to_string(s.value);
          } else {
            // Only IndexSegment reaches this branch.
            out += std::to_string(s.index);
          }
          out += ']';
        }
      },
      segment);
}

}  // namespace

std::string message_line(const Violation& violation) {
  std::string out;
  // An empty path, such as a failure at the root, leaves out the "at ...: " prefix.
  if (!violation.path.empty()) {
    out += "at ";
    bool first = true;
    for (const PathSegment& segment : violation.path) {
      append_segment(out, segment, first);
      first = false;
    }
    out += ": ";
  }
  out += "expected ";
  out += violation.expected;
  out += ", got ";
  out += violation.value;
  out += " [";
  out += violation.code;
  out += ']';
  return out;
}

std::string summary_text(std::span<const Violation> violations) {
  // An empty span still yields a message line, made from the process-wide fallback violation.
  if (violations.empty()) return message_line(fallback_violation());
  if (violations.size() == 1) return message_line(violations.front());
  // Two violations give "2 validation errors:", then each message line after a newline.
  std::string out = std::to_string(violations.size());
  out += " validation errors:";
  for (const Violation& violation : violations) {
    out += '\n';
    out += message_line(violation);
  }
  return out;
}

}  // namespace tarnwick::errors
