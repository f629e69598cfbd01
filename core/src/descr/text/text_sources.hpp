// Where text automata come from: the two universes, literals, length bounds
// and patterns. The universes are built once per process and shared; the
// others belong to the Descriptor that asked for them.
//
// The str universe accepts every UTF-8 encoded sequence of code points,
// surrogates included (Python strings may hold lone surrogates), with no
// overlong form and nothing above U+10FFFF. The bytes universe accepts every
// byte string. Lengths count code points for str and bytes for bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "descr/text/text_automaton.hpp"

namespace tarnwick::descr {

enum class TextKind : uint8_t { Str, Bytes };

const TextRef& text_universe(TextKind kind);
// The str values that have a UTF-8 form: the str universe without the
// encodings of surrogate code points (the only texts a pattern can match).
const TextRef& encodable_text_universe();
// The one text whose encoding is `bytes`.
TextRef literal_automaton(std::string_view bytes);
// Texts of at least `at_least` and, when given, at most `at_most`
// characters; fails when the automaton would pass the pattern state cap.
std::optional<TextRef> length_automaton(TextKind kind, uint64_t at_least, std::optional<uint64_t> at_most);
// The texts a pattern matches from their first byte to their last, through
// the regular-expression engine's DFA; Unicode mode for str. Fails on any
// engine failure and past 4096 states.
//
// Both keep a small per-thread cache: a pattern or a bound met again reuses
// the immutable automaton instead of rebuilding it.
//
// Both are kept in a small per-thread cache: a relation asked again (or a
// pattern met again) reuses the immutable automaton instead of rebuilding it.
std::optional<TextRef> pattern_automaton(std::string_view pattern, TextKind kind);

}  // namespace tarnwick::descr
