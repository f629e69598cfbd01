// The Builder concept: what the scanner hands a consumer while it reads a
// document. One scanner serves every consumer — the native value tree here,
// Python objects in the extension, a discarding builder for "is it well
// formed?" — so the syntax, messages and positions cannot drift apart.
//
// The scanner calls the builder in document order, once per event:
//
//   null_value(), bool_value(b), int_value(i)   scalars; `i` fits in int64
//   big_int_value(digits)                       an integer token that does not fit
//                                               in int64: its exact text,
//                                               "-" included ("-9223372036854775809")
//   float_value(token)                          a token with a fraction or exponent,
//                                               known finite; token.value() is the
//                                               correctly rounded double (= Python's
//                                               float(text)), token.text the token
//   string_value(text, info)                    a string value, decoded UTF-8
//   begin_array(), end_array(count)             `count` items were reported in between
//   begin_object(), key(text, info),            each pair is key() then its value;
//     end_object(count)                         `count` pairs, duplicates included,
//                                               in document order
//
// A stack-based consumer builds bottom-up: push each scalar, push each key on
// a key stack, and at end_array(n)/end_object(n) pop the last n values (and n
// keys) into one container and push it. Keys arrive through key(), never
// string_value(), so a consumer may keep a small cache of key objects.
//
// Text is valid UTF-8 (the scanner has checked it). Its bytes live only for
// the duration of the call: they point into the input when the string had no
// escapes and into a scratch buffer otherwise. `info.ascii` says every byte is
// below 0x80 (so a consumer can build an ASCII string by copying);
// `info.escaped` says the text was decoded from escapes.
//
// A builder that does not need the value of every string may declare
// `bool takes_undecoded_strings() const`, answering true: a string value (never
// a key) with escapes then arrives as its body as written between the quotes,
// escapes undecoded but checked, with `info.undecoded` set and `info.ascii`
// still saying whether the decoded text is ASCII (string_body.hpp decodes and
// counts such a body). The scanner then copies nothing for it.
//
// A builder that can tell the next key ahead may declare
// `std::string_view expected_key() const`: a name made only of printable
// ASCII other than '"' and '\\' (so the document spells it byte for byte),
// or an empty view. Where the input holds exactly that name between quotes,
// the scanner reports it through key() without scanning the string, passing
// the very view expected_key() returned; or, when the builder also declares
// `bool expected_key_found()`, through that call instead, so a builder need
// not look up again the key it named.
//
// Every call returns true to go on or false to stop the scan at once; the scan
// then reports JsonError::kBuilderAborted, and the builder keeps the reason
// (the Python builder has a Python error set). Nesting never exceeds 200
// containers: the scanner refuses the 201st opening bracket before any event.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/number.hpp"

namespace tarnwick::json {

struct StringInfo {
  bool ascii = true;
  bool escaped = false;
  bool undecoded = false;  // the text is the body as written (see above)
};

// Whether `builder` asked for undecoded string values.
template <class B>
bool takes_undecoded_strings(const B& builder) noexcept {
  if constexpr (requires { { builder.takes_undecoded_strings() } -> std::same_as<bool>; }) {
    return builder.takes_undecoded_strings();
  } else {
    return false;
  }
}

template <class B>
concept Builder = requires(B& builder, std::string_view text, StringInfo info,
                           std::int64_t integer, const FloatToken& real, std::size_t count) {
  { builder.null_value() } -> std::same_as<bool>;
  { builder.bool_value(true) } -> std::same_as<bool>;
  { builder.int_value(integer) } -> std::same_as<bool>;
  { builder.big_int_value(text) } -> std::same_as<bool>;
  { builder.float_value(real) } -> std::same_as<bool>;
  { builder.string_value(text, info) } -> std::same_as<bool>;
  { builder.key(text, info) } -> std::same_as<bool>;
  { builder.begin_array() } -> std::same_as<bool>;
  { builder.end_array(count) } -> std::same_as<bool>;
  { builder.begin_object() } -> std::same_as<bool>;
  { builder.end_object(count) } -> std::same_as<bool>;
};

}  // namespace tarnwick::json
