// Writing a pattern of this system's regular-expression dialect as an
// ECMA-262 regular expression with the same meaning. The pattern is parsed by
// the engine itself, so case folding, Unicode classes and inline flags are
// already resolved into explicit code point ranges; what is written back uses
// only syntax that ECMA-262 (with the `u` flag) and Python's `re` read the same
// way: \uXXXX escapes for the basic plane, literal astral characters,
// non-capturing groups, counted repetitions, and look-around for the anchors
// and word boundaries.
// Lone surrogates are left out of every class, as the engine matches UTF-8
// text, in which they cannot occur.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::schema_export {

struct EcmaPattern {
  bool ok = false;
  std::string body;  // matches what the pattern matches, unanchored
  std::string why;   // when !ok: what cannot be carried over
};

// The translation of `pattern_text` (as stored in a Regex constraint).
EcmaPattern ecma_pattern(std::string_view pattern_text);

// The ECMA-262 text that matches exactly the whole texts `body` matches.
std::string whole_text(std::string_view body);

// `code_point` written to mean itself, inside or outside a class.
std::string ecma_literal(char32_t code_point);

}  // namespace tarnwick::schema_export
