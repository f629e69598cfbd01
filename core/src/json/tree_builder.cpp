// Closing containers of the native tree, and the thread's spare stacks.
#include "json/tree_builder.hpp"

#include <cstring>
#include <new>
#include <utility>

namespace tarnwick::json {

namespace {

// Stacks of at most this many entries are kept for the thread's next scan.
constexpr std::size_t kKeptStackEntries = std::size_t{1} << 18;

struct SpareStacks {
  std::vector<JsonValue> values;
  std::vector<std::string_view> keys;
};

SpareStacks& spare_stacks() noexcept {
  thread_local SpareStacks spare;
  return spare;
}

template <class T>
void hand_back(std::vector<T>& used, std::vector<T>& spare) noexcept {
  // A stack is kept only when it is at most kKeptStackEntries and larger than the spare; otherwise
  // it is freed with the builder.
  if (used.capacity() > kKeptStackEntries || used.capacity() <= spare.capacity()) return;
  used.clear();
  spare.swap(used);
}

}  // namespace

TreeBuilder::TreeBuilder(Arena& arena, TextStorage storage) noexcept
    : arena_(arena),
      borrow_input_(storage != TextStorage::kCopy),
      undecoded_strings_(storage == TextStorage::kBorrowUndecoded) {
  // Taking the spare stacks leaves the thread's slot empty, so another builder on the same thread
  // starts with empty stacks.
  SpareStacks& spare = spare_stacks();
  values_.swap(spare.values);
  keys_.swap(spare.keys);
}

TreeBuilder::~TreeBuilder() {
  SpareStacks& spare = spare_stacks();
  hand_back(values_, spare.values);
  hand_back(keys_, spare.keys);
}

// The closing array's items are the last `count` entries of the value stack, copied into one arena
// array and popped before the array itself is pushed in their place. For example, with 7 values
// stacked and count 3, entries 4 to 6 become the items and the stack shrinks to 4.
bool TreeBuilder::end_array(std::size_t count) {
  // A node stores its size in 32 bits, so a larger count is refused as an allocation failure
  // rather than truncated.
  if (count > kMaxJsonSize) throw std::bad_alloc();
  JsonValue* items = arena_.allocate_array<JsonValue>(count);
  const std::size_t first = values_.size() - count;
  if (count != 0) std::memcpy(static_cast<void*>(items), values_.data() + first, count * sizeof(JsonValue));
  values_.resize(first);
  return push(JsonValue::make_array(items, count));
}

bool TreeBuilder::end_object(std::size_t count) {
  if (count > kMaxJsonSize) throw std::bad_alloc();
  JsonMember* members = arena_.allocate_array<JsonMember>(count);
  const std::size_t first_value = values_.size() - count;
  // Each key was pushed onto `keys_` just before its value went onto `values_`, so the last
  // `count` keys pair by index with the last `count` values.
  const std::size_t first_key = keys_.size() - count;
  for (std::size_t i = 0; i < count; ++i) {
    members[i] = JsonMember{keys_[first_key + i], values_[first_value + i]};
  }
  values_.resize(first_value);
  keys_.resize(first_key);
  return push(JsonValue::make_object(members, count));
}

}  // namespace tarnwick::json
