// The recursive-descent reader behind `parse`, shared by the files that read
// groups and repetitions (parser.cpp), bracketed classes (parse_class.cpp) and
// escapes (parse_escape.cpp). Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "regex/error.hpp"
#include "regex/expr.hpp"
#include "regex/options.hpp"

namespace tarnwick::regex::detail {

struct Flags {
  bool case_insensitive = false;  // i
  bool multi_line = false;        // m
  bool dot_all = false;           // s
  bool verbose = false;           // x
  bool swap_greed = false;        // U: read and scoped, but greed never changes which texts match
  bool unicode = true;            // u
};

// What an escape sequence denotes.
struct Escape {
  enum class Kind : std::uint8_t { Codepoint, Byte, Class, Assertion };
  Kind kind = Kind::Codepoint;
  std::uint32_t value = 0;  // Codepoint, Byte
  RangeSet set;             // Class: code points in Unicode mode, bytes otherwise
  Look look = Look::TextStart;
};

// What the last item of a concatenation is, for the repetition operators.
enum class LastItem : std::uint8_t { Nothing, Atom, Repetition };

class Parser {
 public:
  Parser(std::string_view pattern, const Options& options) : src_(pattern), options_(options) {}
  Result<Expr> run();

 private:
  // Cursor over the pattern bytes; code points are decoded where needed.
  bool at_end() const { return pos_ >= src_.size(); }
  char peek() const { return src_[pos_]; }
  bool peek_is(char c) const { return pos_ < src_.size() && src_[pos_] == c; }
  bool looking_at(std::string_view s) const { return src_.substr(pos_, s.size()) == s; }
  std::uint32_t next_codepoint();  // decodes and consumes one code point

  // Records the first error; returns nullopt so callers can `return fail(...)`.
  std::nullopt_t fail(std::string what, std::size_t byte_pos);
  std::nullopt_t fail_here(std::string what) { return fail(std::move(what), pos_); }
  bool failed() const { return error_.has_value(); }
  bool enter_nesting(std::size_t byte_pos);
  void leave_nesting() { --depth_; }

  // parser.cpp: structure
  void skip_verbose(const Flags& flags);
  std::optional<Expr> parse_alternation(Flags flags, std::optional<std::size_t> open_pos);
  bool parse_group(Flags& flags, std::vector<Expr>& concat, LastItem& last);
  std::optional<Flags> parse_flags(Flags flags, std::size_t open_pos);
  bool parse_group_name(std::size_t open_pos);
  bool parse_repetition(std::vector<Expr>& concat, LastItem& last);
  std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_counted(std::size_t start);
  std::optional<Expr> parse_atom(const Flags& flags);
  Expr literal(const Flags& flags, std::uint32_t cp) const;
  Expr dot(const Flags& flags) const;
  Expr class_expr(const Flags& flags, RangeSet set) const;

  // parse_class.cpp: bracketed classes
  std::optional<RangeSet> parse_bracketed(const Flags& flags);
  bool parse_class_item(const Flags& flags, RangeSet& into);
  std::optional<std::uint32_t> parse_class_char(const Flags& flags, RangeSet& into);
  std::optional<RangeSet> parse_posix_class(const Flags& flags);
  void fold(const Flags& flags, RangeSet& set) const;

  // parse_escape.cpp: escapes
  std::optional<Escape> parse_escape(const Flags& flags, bool in_class);
  std::optional<std::uint32_t> parse_hex(std::size_t start, char kind);
  std::optional<RangeSet> parse_unicode_property(const Flags& flags, bool negated, std::size_t start);
  RangeSet perl_class(const Flags& flags, char letter) const;

  std::string_view src_;
  Options options_;
  std::size_t pos_ = 0;
  std::uint32_t depth_ = 0;
  std::set<std::string, std::less<>> group_names_;
  std::optional<Error> error_;
};

}  // namespace tarnwick::regex::detail
