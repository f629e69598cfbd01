// The JSON scanner: reads one document and reports it to a Builder (see
// builder.hpp) as a stream of events, or stops at the first error with its
// message and byte offset.
//
// Syntax: one value between optional whitespace (space, tab, line feed,
// carriage return) and nothing after it; no NaN or Infinity; at most 200
// nested arrays and objects; strings must be valid UTF-8 with the JSON escapes,
// surrogate escapes only as a leading/trailing pair (a trailing surrogate
// alone is an "invalid unicode code point"). Integer tokens that fit in int64
// become int_value, the others big_int_value with their exact text; tokens
// with a fraction or exponent become a FloatToken, found finite from its
// digits and converted only by a builder that needs the value.
//
// Error offsets: the offending byte; the end of input for an EOF error; the
// last byte of a token that is wrong only as a whole (an out-of-range number,
// a surrogate escape that does not pair). At end of input the message says
// what was being read: "a value" where only a value may follow, otherwise the
// enclosing list, object or string.
//
// The nesting is tracked in a fixed array, never on the call stack, so
// hostile input cannot exhaust the stack; the scanner allocates only the
// buffer that holds a string while its escapes are decoded, and throws nothing
// of its own (an exception from the builder passes through).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "json/builder.hpp"
#include "json/byte_scan.hpp"
#include "json/error.hpp"
#include "json/key_names.hpp"
#include "json/number.hpp"
#include "json/scan_buffer.hpp"
#include "json/utf8.hpp"

namespace tarnwick::json {

inline constexpr std::size_t kMaxDepth = 200;

namespace detail {

inline bool is_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

inline int hex_digit(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  const unsigned char lower = c | 0x20;
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

template <Builder B>
class Scanner {
 public:
  Scanner(std::string_view input, B& builder) noexcept
      : begin_(reinterpret_cast<const unsigned char*>(input.data())),
        p_(begin_),
        end_(begin_ + input.size()),
        builder_(builder),
        undecoded_values_(takes_undecoded_strings(builder)) {}

  ScanResult run() {
    bool need_value = true;
    for (;;) {
      if (need_value) {
        if (!read_value(need_value)) return result_;
        if (need_value) continue;
      }
      if (depth_ == 0) return finish();
      ++counts_[depth_ - 1];
      if (!read_separator(need_value)) return result_;
    }
  }

 private:
  enum class Frame : std::uint8_t { kArray, kObject };

  bool at_end() const noexcept { return p_ == end_; }

  bool fail(JsonError error, const unsigned char* at) noexcept {
    result_ = {error, static_cast<std::size_t>(at - begin_)};
    return false;
  }
  bool fail_at_end(JsonError error) noexcept { return fail(error, end_); }
  bool aborted() noexcept { return fail(JsonError::kBuilderAborted, p_); }
  bool out_of_memory() noexcept { return fail(JsonError::kOutOfMemory, p_); }

  void skip_whitespace() noexcept { p_ = detail::skip_whitespace(p_, end_); }

  ScanResult finish() noexcept {
    skip_whitespace();
    if (at_end()) {
      result_ = {JsonError::kNone, static_cast<std::size_t>(end_ - begin_)};
    } else {
      fail(JsonError::kTrailingCharacters, p_);
    }
    return result_;
  }

  void push(Frame frame) noexcept {
    frames_[depth_] = frame;
    counts_[depth_] = 0;
    ++depth_;
  }

  // Reads one value. A scalar or an empty container is complete (`opened`
  // false); a non-empty container stays open with its first item still to
  // read (`opened` true; for an object the first key and colon are read).
  bool read_value(bool& opened) {
    opened = false;
    skip_whitespace();
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingValue);
    switch (*p_) {
      case '[': return open_array(opened);
      case '{': return open_object(opened);
      case '"': return read_string(false);
      case 't': return read_literal("true") && (builder_.bool_value(true) || aborted());
      case 'f': return read_literal("false") && (builder_.bool_value(false) || aborted());
      case 'n': return read_literal("null") && (builder_.null_value() || aborted());
      case '-': case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return read_number();
      default:
        return fail(JsonError::kExpectedValue, p_);
    }
  }

  bool open_array(bool& opened) {
    if (depth_ == kMaxDepth) return fail(JsonError::kRecursionLimitExceeded, p_);
    ++p_;
    if (!builder_.begin_array()) return aborted();
    skip_whitespace();
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingList);
    if (*p_ == ']') {
      ++p_;
      return builder_.end_array(0) || aborted();
    }
    push(Frame::kArray);
    opened = true;
    return true;
  }

  bool open_object(bool& opened) {
    if (depth_ == kMaxDepth) return fail(JsonError::kRecursionLimitExceeded, p_);
    ++p_;
    if (!builder_.begin_object()) return aborted();
    skip_whitespace();
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingObject);
    if (*p_ == '}') {
      ++p_;
      return builder_.end_object(0) || aborted();
    }
    push(Frame::kObject);
    opened = true;
    return read_key();
  }

  // A key and its colon; `p_` is at a non-whitespace byte.
  bool read_key() {
    if (*p_ != '"') return fail(JsonError::kKeyMustBeAString, p_);
    if (!read_key_text()) return false;
    if (!at_end() && *p_ == ':') {  // the colon mostly follows the key at once
      ++p_;
      return true;
    }
    skip_whitespace();
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingObject);
    if (*p_ != ':') return fail(JsonError::kExpectedColon, p_);
    ++p_;
    return true;
  }

  // A key's string; `p_` is at its opening quote. The key the builder
  // expects, when the input spells it here with its closing quote, is
  // reported without the string scan.
  bool read_key_text() {
    if constexpr (requires { { builder_.expected_key() } -> std::same_as<std::string_view>; }) {
      const std::string_view name = builder_.expected_key();
      const std::size_t size = name.size();
      if (size != 0 && static_cast<std::size_t>(end_ - p_) >= size + 2 && p_[size + 1] == '"' &&
          same_name(name, std::string_view(reinterpret_cast<const char*>(p_ + 1), size))) {
        p_ += size + 2;
        if constexpr (requires { { builder_.expected_key_found() } -> std::same_as<bool>; }) {
          return builder_.expected_key_found() || aborted();
        }
        return builder_.key(name, StringInfo{}) || aborted();
      }
    }
    return read_string(true);
  }

  // After an item of the innermost container: a comma (then the next key, for
  // an object) or the closing bracket.
  bool read_separator(bool& need_value) {
    skip_whitespace();
    const bool in_array = frames_[depth_ - 1] == Frame::kArray;
    if (at_end()) {
      return fail_at_end(in_array ? JsonError::kEofWhileParsingList : JsonError::kEofWhileParsingObject);
    }
    const unsigned char c = *p_;
    if (c == ',') {
      ++p_;
      skip_whitespace();
      need_value = true;
      if (in_array) {
        return at_end() || *p_ != ']' || fail(JsonError::kTrailingComma, p_);
      }
      if (at_end()) return fail_at_end(JsonError::kEofWhileParsingObject);
      if (*p_ == '}') return fail(JsonError::kTrailingComma, p_);
      return read_key();
    }
    if (c == (in_array ? ']' : '}')) {
      ++p_;
      need_value = false;
      const std::size_t count = counts_[--depth_];
      return (in_array ? builder_.end_array(count) : builder_.end_object(count)) || aborted();
    }
    return fail(in_array ? JsonError::kExpectedListCommaOrEnd : JsonError::kExpectedObjectCommaOrEnd, p_);
  }

  // `p_` is at the first letter, already matched.
  template <std::size_t N>
  bool read_literal(const char (&word)[N]) {
    constexpr std::size_t length = N - 1;
    for (std::size_t i = 1; i < length; ++i) {
      if (p_ + i == end_) return fail_at_end(JsonError::kEofWhileParsingValue);
      if (p_[i] != static_cast<unsigned char>(word[i])) return fail(JsonError::kExpectedIdent, p_ + i);
    }
    p_ += length;
    return true;
  }

  // ---- strings ----

  bool emit_string(std::string_view text, StringInfo info, bool is_key) {
    return (is_key ? builder_.key(text, info) : builder_.string_value(text, info)) || aborted();
  }

  // `p_` is at the opening quote. Strings without escapes are handed over as
  // a view of the input.
  bool read_string(bool is_key) {
    // The info is made whole where it is handed on: built field by field in
    // memory, it would be read back as one word before the stores land.
    const unsigned char* start = ++p_;
    bool ascii = true;
    for (;;) {
      p_ = skip_string_text(p_, end_, ascii);
      if (at_end()) return fail_at_end(JsonError::kEofWhileParsingString);
      const unsigned char c = *p_;
      if (c == '"') {
        const std::string_view text(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
        ++p_;
        return emit_string(text, StringInfo{.ascii = ascii}, is_key);
      }
      if (c == '\\') {
        if (undecoded_values_ && !is_key) return read_undecoded_string(start, StringInfo{.ascii = ascii});
        return read_escaped_string(start, StringInfo{.ascii = ascii}, is_key);
      }
      if (c < 0x20) return fail(JsonError::kControlCharacterInString, p_);
      ascii = false;
      if (!skip_utf8_run()) return false;
    }
  }

  // Checks and passes over consecutive non-ASCII characters; `p_` is at the
  // first one. While four bytes remain, a sequence is checked from one load;
  // the byte-wise check near the end of input and for a malformed sequence
  // tells a sequence cut short from a wrong one.
  [[gnu::noinline]] bool skip_utf8_run() {
    do {
      if (end_ - p_ >= 4) {
        const unsigned length = well_formed_utf8_length(p_);
        if (length != 0) {
          p_ += length;
          continue;
        }
      }
      const Utf8Sequence sequence = check_utf8_sequence(p_, end_);
      if (sequence.check == Utf8Check::kInvalid) return fail(JsonError::kInvalidUnicodeCodePoint, p_);
      if (sequence.check == Utf8Check::kTruncated) return fail_at_end(JsonError::kEofWhileParsingString);
      p_ += sequence.length;
    } while (!at_end() && *p_ >= 0x80);
    return true;
  }

  // Continues a string value from its first backslash for a builder that
  // takes it undecoded: the escapes and UTF-8 are checked as
  // read_escaped_string checks them, and nothing is copied. Escapes well
  // inside the input are passed over by skip_escape; anything else (an
  // escape near the end, a wrong one) goes the byte-wise way of check_escape,
  // which also finds the error.
  [[gnu::noinline]] bool read_undecoded_string(const unsigned char* start, StringInfo info) {
    info.escaped = true;
    info.undecoded = true;
    // The position and the flag live in locals while the body is read.
    const unsigned char* p = p_;
    bool ascii = info.ascii;
    for (;;) {
      const unsigned char c = *p;
      if (c == '\\') {
        const unsigned char* after = skip_escape(p, ascii);
        if (after == nullptr) {
          p_ = p;
          info.ascii = ascii;
          if (!check_escape(info)) return false;
          p = p_;
          ascii = info.ascii;
        } else {
          p = after;
        }
        if (p != end_ && *p == '\\') continue;
      } else if (c == '"') {
        const std::string_view body(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
        p_ = p + 1;
        info.ascii = ascii;
        return emit_string(body, info, false);
      } else if (c < 0x20) {
        return fail(JsonError::kControlCharacterInString, p);
      } else {
        p_ = p;
        if (!skip_utf8_run()) return false;
        p = p_;
        ascii = false;
      }
      p = skip_string_text(p, end_, ascii);
      if (p == end_) return fail_at_end(JsonError::kEofWhileParsingString);
    }
  }

  // The end of the well-formed escape at `p` (a backslash with twelve bytes
  // after it, the longest escape), or null for one check_escape must read.
  // A \u escape takes the well-formed \u escapes right after it along.
  const unsigned char* skip_escape(const unsigned char* p, bool& ascii) const noexcept {
    if (end_ - p < 12) return nullptr;
    if (p[1] != 'u') {
      switch (p[1]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return p + 2;
        default: return nullptr;
      }
    }
    const unsigned char* const run = skip_unicode_escapes(p, ascii);
    return run == p ? nullptr : run;
  }

  // The end of the run of well-formed \u escapes at `p` (a \u escape with
  // twelve bytes after it): text written in escapes is read in this loop,
  // not an escape per turn of the string's. The run stops before an escape
  // that is wrong or too near the end of input, which the string's loop
  // reads on its own.
  const unsigned char* skip_unicode_escapes(const unsigned char* p, bool& ascii) const noexcept {
    do {
      const int unit = hex4_value(p + 2);
      if (unit < 0xD800) {
        if (unit < 0) break;
        ascii = ascii && unit < 0x80;
        p += 6;
      } else if (unit >= 0xE000) {
        ascii = false;
        p += 6;
      } else {
        if (unit >= 0xDC00 || p[6] != '\\' || p[7] != 'u') break;
        const int trailing = hex4_value(p + 8);
        if (trailing < 0xDC00 || trailing > 0xDFFF) break;
        ascii = false;
        p += 12;
      }
    } while (end_ - p >= 12 && p[0] == '\\' && p[1] == 'u');
    return p;
  }

  // `p_` is at a backslash; checks the escape and passes over it.
  bool check_escape(StringInfo& info) {
    ++p_;
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingString);
    switch (*p_) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        ++p_;
        return true;
      case 'u': {
        unsigned code_point = 0;
        return read_unicode_escape(info, code_point);
      }
      default: return fail(JsonError::kInvalidEscape, p_);
    }
  }

  // Continues a string from its first backslash, decoding into the scratch buffer.
  [[gnu::noinline]] bool read_escaped_string(const unsigned char* start, StringInfo info, bool is_key) {
    info.escaped = true;
    scratch_.clear();
    if (!scratch_.append(start, static_cast<std::size_t>(p_ - start))) return out_of_memory();
    for (;;) {
      const unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return emit_string(scratch_.view(), info, is_key);
      }
      if (c == '\\') {
        if (!read_escape(info)) return false;
        if (!at_end() && *p_ == '\\') continue;  // escapes in a row (text written as \uXXXX)
      } else if (c < 0x20) {
        return fail(JsonError::kControlCharacterInString, p_);
      } else {
        const unsigned char* run = p_;
        info.ascii = false;
        if (!skip_utf8_run()) return false;
        if (!scratch_.append(run, static_cast<std::size_t>(p_ - run))) return out_of_memory();
      }
      const unsigned char* plain = p_;
      p_ = skip_string_text(p_, end_, info.ascii);
      if (!scratch_.append(plain, static_cast<std::size_t>(p_ - plain))) return out_of_memory();
      if (at_end()) return fail_at_end(JsonError::kEofWhileParsingString);
    }
  }

  // `p_` is at a backslash.
  bool read_escape(StringInfo& info) {
    ++p_;
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingString);
    unsigned char decoded;
    switch (*p_) {
      case '"': decoded = '"'; break;
      case '\\': decoded = '\\'; break;
      case '/': decoded = '/'; break;
      case 'b': decoded = '\b'; break;
      case 'f': decoded = '\f'; break;
      case 'n': decoded = '\n'; break;
      case 'r': decoded = '\r'; break;
      case 't': decoded = '\t'; break;
      case 'u': {
        unsigned code_point = 0;
        return read_unicode_escape(info, code_point) && (scratch_.append_code_point(code_point) || out_of_memory());
      }
      default: return fail(JsonError::kInvalidEscape, p_);
    }
    ++p_;
    return scratch_.append(&decoded, 1) || out_of_memory();
  }

  // `p_` is at the 'u' of "\u"; reads the escape (two for a surrogate pair)
  // into `code_point`. A leading surrogate must be followed at once by an
  // escaped trailing one; a trailing surrogate alone is no code point.
  bool read_unicode_escape(StringInfo& info, unsigned& code_point) {
    if (!read_hex4(code_point)) return false;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
      return fail(JsonError::kInvalidUnicodeCodePoint, p_ - 1);
    }
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      for (const unsigned char expected : {'\\', 'u'}) {
        if (at_end()) return fail_at_end(JsonError::kEofWhileParsingString);
        if (*p_ != expected) return fail(JsonError::kUnexpectedEndOfHexEscape, p_);
        if (expected == '\\') ++p_;
      }
      unsigned trailing = 0;
      if (!read_hex4(trailing)) return false;
      if (trailing < 0xDC00 || trailing > 0xDFFF) return fail(JsonError::kLoneLeadingSurrogate, p_ - 1);
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (trailing - 0xDC00);
    }
    if (code_point >= 0x80) info.ascii = false;
    return true;
  }

  // `p_` is at the 'u'; reads the four hex digits after it.
  bool read_hex4(unsigned& value) {
    ++p_;
    for (int i = 0; i < 4; ++i, ++p_) {
      if (at_end()) return fail_at_end(JsonError::kEofWhileParsingString);
      const int digit = hex_digit(*p_);
      if (digit < 0) return fail(JsonError::kInvalidEscape, p_);
      value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
  }

  // ---- numbers ----

  // Reads a run of digits, keeping the first 19 (with those before them) in
  // `mantissa`; `digits` counts every digit read. The first `by_byte` digits
  // are read one at a time: an integer's run is usually short, a fraction's
  // usually long enough for eight at a time from its start.
  void read_digits(std::uint64_t& mantissa, std::size_t& digits, std::size_t by_byte) noexcept {
    constexpr std::size_t kKept = 19;
    static constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                                     100000, 1000000, 10000000, 100000000};
    const unsigned char* p = p_;
    std::uint64_t kept = mantissa;
    std::size_t count = digits;
    for (std::size_t i = 0; i < by_byte && p != end_ && is_digit(*p); ++i, ++p, ++count) {
      if (count < kKept) kept = kept * 10 + static_cast<unsigned>(*p - '0');
    }
    while (kDigitRunsByWord && end_ - p >= 8 && is_digit(*p)) {
      const DigitRun run = digit_run(p);
      if (count + run.length <= kKept) {
        kept = kept * kPowersOfTen[run.length] + run.value;
      } else {
        for (unsigned i = 0; i < run.length && count + i < kKept; ++i)
          kept = kept * 10 + static_cast<unsigned>(p[i] - '0');
      }
      p += run.length;
      count += run.length;
      if (run.length < 8) {
        p_ = p;
        mantissa = kept;
        digits = count;
        return;
      }
    }
    for (; p != end_ && is_digit(*p); ++p, ++count) {
      if (count < kKept) kept = kept * 10 + static_cast<unsigned>(*p - '0');
    }
    p_ = p;
    mantissa = kept;
    digits = count;
  }

  // The digits of an integer part read one at a time before eight at a time.
  static constexpr std::size_t kIntegerDigitsByByte = 4;

  bool expect_digit() noexcept {
    if (at_end()) return fail_at_end(JsonError::kEofWhileParsingValue);
    return is_digit(*p_) || fail(JsonError::kInvalidNumber, p_);
  }

  // `p_` is at a '-' or a digit.
  bool read_number() {
    const unsigned char* start = p_;
    DecimalParts parts;
    if (*p_ == '-') {
      parts.negative = true;
      ++p_;
      if (!expect_digit()) return false;
    }
    std::size_t digits = 0;
    if (*p_ == '0') {
      ++p_;
      digits = 1;
      if (!at_end() && is_digit(*p_)) return fail(JsonError::kInvalidNumber, p_);
    } else {
      read_digits(parts.mantissa, digits, kIntegerDigitsByByte);
    }
    bool integer = true;
    if (!at_end() && *p_ == '.') {
      integer = false;
      ++p_;
      if (!expect_digit()) return false;
      const std::size_t before = digits;
      read_digits(parts.mantissa, digits, 0);
      parts.exponent = -static_cast<std::int64_t>(digits - before);
    }
    if (!at_end() && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (!read_exponent(parts.exponent)) return false;
    }
    const std::string_view token(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
    if (integer) return emit_integer(token, parts, digits);
    parts.mantissa_exact = digits <= 19;
    if (!surely_finite(digits, parts.exponent) && !decimal_to_double(token))
      return fail(JsonError::kNumberOutOfRange, p_ - 1);
    return builder_.float_value(FloatToken{token, parts}) || aborted();
  }

  // `p_` is after the 'e'; adds the signed exponent to `exponent`, saturating
  // far beyond any exponent that can make a finite non-zero double.
  bool read_exponent(std::int64_t& exponent) {
    constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
    bool negative = false;
    if (!at_end() && (*p_ == '+' || *p_ == '-')) {
      negative = *p_ == '-';
      ++p_;
    }
    if (!expect_digit()) return false;
    std::int64_t value = 0;
    while (!at_end() && is_digit(*p_)) {
      if (value < kSaturated) value = value * 10 + (*p_ - '0');
      ++p_;
    }
    exponent += negative ? -value : value;
    return true;
  }

  bool emit_integer(std::string_view token, const DecimalParts& parts, std::size_t digits) {
    if (digits <= 19) {
      const std::uint64_t limit = parts.negative ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX};
      if (parts.mantissa <= limit) {
        const std::uint64_t magnitude = parts.negative ? 0 - parts.mantissa : parts.mantissa;
        return builder_.int_value(static_cast<std::int64_t>(magnitude)) || aborted();
      }
    }
    return builder_.big_int_value(token) || aborted();
  }

  const unsigned char* begin_;
  const unsigned char* p_;
  const unsigned char* end_;
  B& builder_;
  ScanResult result_;
  std::size_t depth_ = 0;
  Frame frames_[kMaxDepth];
  std::size_t counts_[kMaxDepth];
  ScanBuffer scratch_;
  bool undecoded_values_;
};

}  // namespace detail

// Scans `input` (arbitrary bytes) as one JSON document, reporting it to `builder`.
template <Builder B>
ScanResult scan(std::string_view input, B& builder) {
  detail::Scanner<B> scanner(input, builder);
  return scanner.run();
}

}  // namespace tarnwick::json
