// The texts the renderer asks the interpreter for: a constant's bounded repr,
// a class's bare name and a pattern's Python string literal. Each never
// fails: an interpreter error is discarded and the fallback text used, so a
// validator's repr can always be printed.
#pragma once

#include <string>
#include <string_view>

#include "ir/constant_pool.hpp"

namespace tarnwick::render {

// `spec_text` of the constant at `index`; "<unknown>" outside the pool.
std::string constant_text(const ir::ConstantPool& pool, ir::PoolIndex index);

// The class's `__name__` when that is a str, else `spec_text` of the class;
// "<unknown>" outside the pool.
std::string class_text(const ir::ConstantPool& pool, ir::PoolIndex index);

// A record key as a Python string literal: the field name, followed by "?"
// when the field is optional. An ordinary name prints between single quotes
// as it is; a name holding a quote, a backslash or an unprintable character
// is escaped as Python escapes it, so the record literal reads back.
std::string key_text(std::string_view name, bool optional);

// Python's repr of the pattern as a str (a single-quoted literal); if that
// fails, the text between double quotes with backslash escapes.
std::string pattern_text(std::string_view pattern);

}  // namespace tarnwick::render
