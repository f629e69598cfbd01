// The patterns and texts of the matching benchmark, shared with the Python
// peer script (python_re_peer.py repeats them for re.fullmatch).
#pragma once

#include <string>
#include <vector>

namespace tarnwick::regex::bench {

// One benchmark input: a pattern and the text it is matched against as a whole. The name points at
// a string literal, so copies of a Case share it.
struct Case {
  const char* name;
  std::string pattern;
  std::string text;
};

// The first five texts match their patterns. The last reuses the email pattern on a text with no
// dot and suffix after the domain, so the whole-text match fails.
inline std::vector<Case> validation_cases() {
  return {
      {"email", "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}", "john.doe+newsletter@example-mail.com"},
      {"uuid", "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}",
       "123e4567-e89b-12d3-a456-426614174000"},
      {"iso_date", "\\d{4}-\\d{2}-\\d{2}", "2024-06-01"},
      {"username", "[a-z0-9_-]{3,16}", "user_name-42"},
      {"word_non_ascii", "\\w+", "Größenwahn_Übermäßigkeit_日本語テキスト_Ελληνικά"},
      {"email_mismatch", "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}", "john.doe+newsletter@example-mail"},
  };
}

// Each text is 100,000 characters long and none matches: the first ends in '!', the second has no
// 'b' and the third no 'y'. The failure only shows at the end, after the repeated groups have
// taken in the whole text.
inline std::vector<Case> pathological_cases() {
  return {
      {"nested_plus", "(a+)+$", std::string(100'000, 'a') + "!"},
      {"alt_star", "(a|a)*b", std::string(100'000, 'a')},
      {"double_plus", "(x+x+)+y", std::string(100'000, 'x')},
  };
}

}  // namespace tarnwick::regex::bench
