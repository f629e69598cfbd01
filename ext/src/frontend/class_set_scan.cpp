// A left-to-right reading of the pattern's code points that tracks only
// escapes and the bounds of bracketed classes.
#include "frontend/class_set_scan.hpp"

#include <vector>

#include "regex/utf8.hpp"

namespace tarnwick::frontend {
namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) {
    regex::utf8::Decoded d = regex::utf8::decode(text, pos);
    out.push_back(d.cp);  // an invalid byte stays one (never special) unit
    pos += d.length;
  }
  return out;
}

std::string_view doubled_operator(char32_t c) {
  switch (c) {
    case '&': return "set intersection";
    case '-': return "set difference";
    case '~': return "set symmetric difference";
    default: return {};
  }
}

// Scans the rest of a class, from `i`, whose content starts at `content`;
// returns the first operator in it, or nothing with `i` past the class (or at
// the end of an unterminated one).
std::optional<ClassSetOperator> scan_class(const std::vector<char32_t>& cp, std::size_t content, std::size_t& i) {
  const std::size_t n = cp.size();
  while (i < n) {
    char32_t c = cp[i];
    if (c == '\\') {
      i += 2;
    } else if (c == ']') {
      ++i;
      return std::nullopt;
    } else if (c == '[') {
      if (i + 1 >= n || cp[i + 1] != ':') return ClassSetOperator{"nested set", i};
      for (i += 2; i < n && !(cp[i] == ':' && i + 1 < n && cp[i + 1] == ']');) ++i;
      i = i < n ? i + 2 : n;
    } else if (i > content && i + 1 < n && cp[i + 1] == c && !doubled_operator(c).empty()) {
      return ClassSetOperator{doubled_operator(c), i};
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ClassSetOperator> find_class_set_operator(std::string_view pattern) {
  std::vector<char32_t> cp = code_points(pattern);
  const std::size_t n = cp.size();
  std::size_t i = 0;
  while (i < n) {
    if (cp[i] == '\\') {
      i += 2;
    } else if (cp[i] == '[') {
      ++i;
      if (i < n && cp[i] == '^') ++i;
      std::size_t content = i;
      if (i < n && cp[i] == ']') ++i;  // a `]` right after the opening is a member
      if (auto found = scan_class(cp, content, i)) return found;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

}  // namespace tarnwick::frontend
