// The Builder that makes the native JsonValue tree: values wait on a stack
// until their container closes, then move into one contiguous arena array
// (items, or key/value members), so a document costs one arena copy per node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "json/arena.hpp"
#include "json/builder.hpp"
#include "json/value.hpp"

namespace tarnwick::json {

class TreeBuilder {
 public:
  explicit TreeBuilder(Arena& arena) noexcept : arena_(arena) {}

  bool null_value() { return push(JsonValue()); }
  bool bool_value(bool value) { return push(JsonValue::make_bool(value)); }
  bool int_value(std::int64_t value) { return push(JsonValue::make_int(value)); }
  bool big_int_value(std::string_view digits) {
    return push(JsonValue::make_big_int(arena_.copy_text(digits)));
  }
  bool float_value(double value) { return push(JsonValue::make_float(value)); }
  bool string_value(std::string_view text, StringInfo info) {
    return push(JsonValue::make_string(arena_.copy_text(text), info.ascii));
  }
  bool key(std::string_view text, StringInfo) {
    keys_.push_back(arena_.copy_text(text));
    return true;
  }
  bool begin_array() noexcept { return true; }
  bool end_array(std::size_t count);
  bool begin_object() noexcept { return true; }
  bool end_object(std::size_t count);

  // The document's root once a scan has succeeded.
  JsonValue root() const noexcept { return values_.back(); }

 private:
  bool push(JsonValue value) {
    values_.push_back(value);
    return true;
  }

  Arena& arena_;
  std::vector<JsonValue> values_;
  std::vector<std::string_view> keys_;
};

static_assert(Builder<TreeBuilder>);

}  // namespace tarnwick::json
