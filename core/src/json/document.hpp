// A parsed JSON document: the root JsonValue and the arena that owns every
// node and text under it. parse_document is the one entry point that turns
// bytes into the native tree.
#pragma once

#include <string_view>
#include <utility>

#include "json/arena.hpp"
#include "json/error.hpp"
#include "json/text_storage.hpp"
#include "json/value.hpp"

namespace tarnwick::json {

class JsonDocument {
 public:
  JsonDocument() = default;
  JsonDocument(Arena arena, JsonValue root) noexcept : arena_(std::move(arena)), root_(root) {}

  const JsonValue& root() const noexcept { return root_; }

 private:
  Arena arena_;
  JsonValue root_;
};

struct ParsedDocument {
  JsonDocument document;  // empty (a JsonNull root) unless `result.ok()`
  ScanResult result;

  bool ok() const noexcept { return result.ok(); }
};


// Parses arbitrary bytes as one JSON document. A syntax error comes back with
// its message and offset; exhausted memory as JsonError::kOutOfMemory.
ParsedDocument parse_document(std::string_view bytes, TextStorage storage = TextStorage::kCopy) noexcept;

}  // namespace tarnwick::json
