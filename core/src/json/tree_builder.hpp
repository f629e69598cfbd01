// The Builder that makes the native JsonValue tree: values wait on a stack
// until their container closes, then move into one contiguous arena array
// (items, or key/value members), so a document costs one arena copy per node.
// Texts are copied into the arena, or, when the caller keeps the input alive
// for the document's lifetime, texts without escapes point into the input
// (and, when asked, string values with escapes as their undecoded bodies).
// The two stacks are lent by the thread for the scan and handed back after,
// so a thread that parses one large document after another does not grow
// (and fault in) fresh stacks each time; stacks beyond a few megabytes are
// freed rather than kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "json/arena.hpp"
#include "json/builder.hpp"
#include "json/text_storage.hpp"
#include "json/value.hpp"

namespace tarnwick::json {

class TreeBuilder {
 public:
  // Texts and big integers are kept as `storage` says (see document.hpp).
  TreeBuilder(Arena& arena, TextStorage storage) noexcept;
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;
  ~TreeBuilder();

  bool null_value() { return push(JsonValue()); }
  bool bool_value(bool value) { return push(JsonValue::make_bool(value)); }
  bool int_value(std::int64_t value) { return push(JsonValue::make_int(value)); }
  bool big_int_value(std::string_view digits) {
    return push(JsonValue::make_big_int(keep(digits, false)));
  }
  bool float_value(const FloatToken& token) { return push(JsonValue::make_float(keep(token.text, false))); }
  bool string_value(std::string_view text, StringInfo info) {
    if (info.undecoded) return push(JsonValue::make_undecoded_string(keep(text, false), info.ascii));
    return push(JsonValue::make_string(keep(text, info.escaped), info.ascii));
  }
  bool key(std::string_view text, StringInfo info) {
    keys_.push_back(keep(text, info.escaped));
    return true;
  }
  bool takes_undecoded_strings() const noexcept { return undecoded_strings_; }
  bool begin_array() noexcept { return true; }
  bool end_array(std::size_t count);
  bool begin_object() noexcept { return true; }
  bool end_object(std::size_t count);

  // The document's root once a scan has succeeded.
  JsonValue root() const noexcept { return values_.back(); }

 private:
  // Escaped texts live in the scanner's scratch buffer and are always copied.
  // A text the tree cannot hold (over kMaxJsonSize bytes) fails like an
  // allocation.
  std::string_view keep(std::string_view text, bool escaped) {
    if (text.size() > kMaxJsonSize) throw std::bad_alloc();
    return borrow_input_ && !escaped ? text : arena_.copy_text(text);
  }

  bool push(JsonValue value) {
    values_.push_back(value);
    return true;
  }

  Arena& arena_;
  bool borrow_input_;
  bool undecoded_strings_;
  std::vector<JsonValue> values_;
  std::vector<std::string_view> keys_;
};

static_assert(Builder<TreeBuilder>);

}  // namespace tarnwick::json
