// Closing containers of the native tree.
#include "json/tree_builder.hpp"

#include <cstring>

namespace tarnwick::json {

bool TreeBuilder::end_array(std::size_t count) {
  JsonValue* items = arena_.allocate_array<JsonValue>(count);
  const std::size_t first = values_.size() - count;
  if (count != 0) std::memcpy(static_cast<void*>(items), values_.data() + first, count * sizeof(JsonValue));
  values_.resize(first);
  return push(JsonValue::make_array(items, count));
}

bool TreeBuilder::end_object(std::size_t count) {
  JsonMember* members = arena_.allocate_array<JsonMember>(count);
  const std::size_t first_value = values_.size() - count;
  const std::size_t first_key = keys_.size() - count;
  for (std::size_t i = 0; i < count; ++i) {
    members[i] = JsonMember{keys_[first_key + i], values_[first_value + i]};
  }
  values_.resize(first_value);
  keys_.resize(first_key);
  return push(JsonValue::make_object(members, count));
}

}  // namespace tarnwick::json
