// The keys a clause's key schema admits, as a regular expression. JSON
// Schema can select the keys of an object only by pattern
// (`patternProperties`), so a key schema is written as an ECMA-262 body that
// matches exactly the key texts it admits: `str` and `Any` every key,
// literals their text, pattern and length constraints through look-ahead,
// unions as alternation; schemas no text belongs to match no key.
#pragma once

#include <string>

#include "export/exporter.hpp"

namespace tarnwick::schema_export {

struct KeyPattern {
  enum class Kind { Error, NoKey, EveryKey, Some } kind = Kind::Error;
  std::string body;  // matches a whole admitted key; placed at the start of the key
};

// The key texts `key` admits; Error with ValueError set when they cannot be
// written as a pattern.
KeyPattern key_pattern(Exporter& exporter, const ir::Node& key);

// A body that matches exactly the whole texts `body` matches, placed at the
// start of the text (a look-ahead, so it consumes nothing).
std::string ahead(const std::string& body);

}  // namespace tarnwick::schema_export
