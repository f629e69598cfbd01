// JsonValue: one node of a natively parsed JSON document, the tree that
// is_valid_json walks without making Python objects. A small tagged value
// (16 bytes: texts and containers hold fewer than 2^32 bytes or items, see
// kMaxJsonSize) that points into the document's arena for texts, items and
// members; it is only valid while its JsonDocument lives.
//
// Variants and the Python object each denotes: JsonNull (None), JsonBool
// (bool), JsonInt (int in int64), JsonBigInt (int kept as its exact decimal
// text), JsonFloat (float, kept as its token and converted when read),
// JsonString (str, as UTF-8 or, in a tree parsed with undecoded strings, as
// the body written with escapes, decoded when read), JsonArray (list of the
// items), JsonObject ((key, value) pairs in document order, duplicates kept;
// the dict it denotes keeps the later pair of a repeated key).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json/number.hpp"
#include "json/string_body.hpp"

namespace tarnwick::json {

enum class JsonKind : std::uint8_t {
  JsonNull,
  JsonBool,
  JsonInt,
  JsonBigInt,
  JsonFloat,
  JsonString,
  JsonArray,
  JsonObject,
};

struct JsonMember;

// The largest text (in bytes) or container (in items) a node can hold.
inline constexpr std::size_t kMaxJsonSize = 0xFFFFFFFFu;

class JsonValue {
 public:
  constexpr JsonValue() noexcept = default;  // JsonNull

  static JsonValue make_bool(bool value) noexcept {
    JsonValue v(JsonKind::JsonBool);
    v.payload_.boolean = value;
    return v;
  }
  static JsonValue make_int(std::int64_t value) noexcept {
    JsonValue v(JsonKind::JsonInt);
    v.payload_.integer = value;
    return v;
  }
  // `digits`: the integer's decimal text with its sign, e.g. "-18446744073709551616".
  static JsonValue make_big_int(std::string_view digits) noexcept {
    return make_text(JsonKind::JsonBigInt, digits, true);
  }
  // `token`: a number token with a fraction or exponent, known finite
  // (see FloatToken); it is converted only when its value is read.
  static JsonValue make_float(std::string_view token) noexcept {
    return make_text(JsonKind::JsonFloat, token, true);
  }
  static JsonValue make_string(std::string_view utf8, bool ascii) noexcept {
    return make_text(JsonKind::JsonString, utf8, ascii);
  }
  // `body`: a string as written between its quotes, escapes undecoded (and
  // checked by the scanner); `ascii` says whether its decoded text is ASCII.
  static JsonValue make_undecoded_string(std::string_view body, bool ascii) noexcept {
    JsonValue v = make_text(JsonKind::JsonString, body, ascii);
    v.undecoded_ = true;
    return v;
  }
  static JsonValue make_array(const JsonValue* items, std::size_t count) noexcept {
    JsonValue v(JsonKind::JsonArray);
    v.payload_.items = items;
    v.size_ = static_cast<std::uint32_t>(count);
    return v;
  }
  static JsonValue make_object(const JsonMember* members, std::size_t count) noexcept {
    JsonValue v(JsonKind::JsonObject);
    v.payload_.members = members;
    v.size_ = static_cast<std::uint32_t>(count);
    return v;
  }

  JsonKind kind() const noexcept { return kind_; }

  // Each accessor requires the matching kind.
  bool bool_value() const noexcept { return payload_.boolean; }
  std::int64_t int_value() const noexcept { return payload_.integer; }
  std::string_view big_int_digits() const noexcept { return {payload_.text, size_}; }
  double float_value() const noexcept { return finite_token_value(float_token()); }
  std::string_view float_token() const noexcept { return {payload_.text, size_}; }
  // The text of a string that is not undecoded.
  std::string_view string_value() const noexcept { return {payload_.text, size_}; }
  // Whether the string is kept as its body with escapes (see make_undecoded_string).
  bool string_is_undecoded() const noexcept { return undecoded_; }
  // The text of any string: its own, or decoded into `scratch`.
  std::string_view string_text(std::string& scratch) const {
    if (!undecoded_) return string_value();
    scratch.clear();
    decode_string_body(string_value(), scratch);
    return scratch;
  }
  // The string's length in code points, counted without decoding.
  std::size_t string_length() const noexcept {
    if (undecoded_) return string_body_length(string_value());
    return ascii_ ? size_ : utf8_length(string_value());
  }
  // Whether every byte of the string is ASCII (its length is then its length in code points).
  bool string_is_ascii() const noexcept { return ascii_; }
  std::span<const JsonValue> items() const noexcept { return {payload_.items, size_}; }
  inline std::span<const JsonMember> members() const noexcept;

 private:
  constexpr explicit JsonValue(JsonKind kind) noexcept : kind_(kind) {}

  static JsonValue make_text(JsonKind kind, std::string_view text, bool ascii) noexcept {
    JsonValue v(kind);
    v.payload_.text = text.data();
    v.size_ = static_cast<std::uint32_t>(text.size());
    v.ascii_ = ascii;
    return v;
  }

  union Payload {
    bool boolean;
    std::int64_t integer;
    const char* text;
    const JsonValue* items;
    const JsonMember* members;
  };

  Payload payload_{.integer = 0};
  std::uint32_t size_ = 0;  // at most kMaxJsonSize; the builder refuses more
  JsonKind kind_ = JsonKind::JsonNull;
  bool ascii_ = false;
  bool undecoded_ = false;
};

struct JsonMember {
  std::string_view key;  // UTF-8
  JsonValue value;
};

std::span<const JsonMember> JsonValue::members() const noexcept { return {payload_.members, size_}; }

static_assert(sizeof(JsonValue) == 16);

}  // namespace tarnwick::json
