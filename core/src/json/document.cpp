// parse_document: the scanner driving the tree builder, with memory
// exhaustion kept inside as a result.
#include "json/document.hpp"

#include <new>
#include <utility>

#include "json/scanner.hpp"
#include "json/tree_builder.hpp"

namespace tarnwick::json {

ParsedDocument parse_document(std::string_view bytes, TextStorage storage) noexcept {
  ParsedDocument parsed;
  try {
    Arena arena;
    TreeBuilder builder(arena, storage);
    parsed.result = scan(bytes, builder);
    if (parsed.ok()) parsed.document = JsonDocument(std::move(arena), builder.root());
  } catch (const std::bad_alloc&) {
    parsed.result = {JsonError::kOutOfMemory, 0};
  }
  return parsed;
}

}  // namespace tarnwick::json
