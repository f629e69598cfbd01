// `Dict` on a JSON object, decided without building the dict it denotes.
// The object keeps its pairs in document order with repeated keys; the dict
// would keep only the last value of each key, so every rule below reads a
// key's last pair.
//
// One pass over the pairs (json/object_pairs.hpp) drops each value into the
// slot of the field its key names (a later pair replaces an earlier one);
// an undeclared key ends a closed record at once, is ignored by a record open
// to any value, and is otherwise gathered once, on its last pair. Then each
// field is checked on its slot, an empty required slot failing, and each
// gathered key must be admitted by the clauses (only the value is checked
// when the one clause takes any str key, since a JSON key is always text).
// The work is linear in the pairs whatever the number of fields.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/walk/dispatch.hpp"
#include "check/walk/kind_violation.hpp"
#include "json/object_pairs.hpp"
#include "json/python_values.hpp"
#include "json/walk/json_node.hpp"

namespace tarnwick::json {

namespace {

using check::WalkContext;
using ir::NodeKind;

constexpr std::size_t kLinearFieldSearch = 16;  // fields found by a scan rather than a hash
constexpr std::size_t kSlotsOnStack = 16;

bool is_open_clause(const ir::Clause& clause) {
  return clause.value.kind() == NodeKind::Anything &&
         (clause.key.kind() == NodeKind::Anything || clause.key.kind() == NodeKind::Str);
}

// Whether a key equals a field name: the length and first byte reject almost
// every other name, and field names are short enough that a byte loop beats
// a call to memcmp.
bool same_name(std::string_view name, std::string_view key) noexcept {
  if (name.size() != key.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] != key[i]) return false;
  return true;
}

// Finds the declared field a key names: by a scan for small records, by the
// precompute's name index otherwise (or an index made for this call when
// there is no precompute).
class FieldFinder {
 public:
  FieldFinder(const WalkContext& context, const ir::Node& dict) : context_(context), dict_(dict), fields_(dict.fields()) {}

  // The field's position, or -1.
  std::ptrdiff_t find(std::string_view key) {
    if (fields_.size() <= kLinearFieldSearch) {
      for (std::size_t i = 0; i < fields_.size(); ++i)
        if (same_name(fields_[i].name_view(), key)) return static_cast<std::ptrdiff_t>(i);
      return -1;
    }
    const auto& index = name_index();
    const auto found = index.find(key);
    return found == index.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }

 private:
  const std::unordered_map<std::string_view, std::uint32_t>& name_index() {
    if (!keys_ && context_.precompute) keys_ = context_.precompute->record_keys(dict_);
    if (keys_) return keys_->field_of;
    if (built_.empty())
      for (std::uint32_t i = 0; i < fields_.size(); ++i) built_.emplace(fields_[i].name_view(), i);
    return built_;
  }

  const WalkContext& context_;
  const ir::Node& dict_;
  std::span<const ir::Field> fields_;
  const check::RecordKeys* keys_ = nullptr;
  std::unordered_map<std::string_view, std::uint32_t> built_;
};

// The field each key position named in the last object this thread checked
// against a record: the objects of one document usually spell their keys in
// one order, so the guess is right and a key costs one comparison. Only a
// hint: a guess is confirmed by comparing the names, and a wrong or stale one
// (another record, a nested object of the same record) costs a search.
struct KeyOrderGuess {
  static constexpr std::size_t kPositions = 16;
  const void* record = nullptr;
  std::uint8_t field_at[kPositions] = {};
  std::uint8_t known = 0;
};

thread_local KeyOrderGuess key_order_guess;

std::ptrdiff_t guessed_field(KeyOrderGuess& guess, std::span<const ir::Field> fields, std::size_t position,
                             std::string_view key, FieldFinder& finder) {
  if (position < guess.known && guess.record == fields.data()) {
    const std::size_t field = guess.field_at[position];
    if (field < fields.size() && same_name(fields[field].name_view(), key)) return static_cast<std::ptrdiff_t>(field);
  }
  const std::ptrdiff_t found = finder.find(key);
  if (found >= 0 && found < 256 && position < KeyOrderGuess::kPositions) {
    if (guess.record != fields.data()) {
      guess.record = fields.data();
      guess.known = 0;
    }
    guess.field_at[position] = static_cast<std::uint8_t>(found);
    if (position >= guess.known) guess.known = static_cast<std::uint8_t>(position + 1);
  }
  return found;
}

// Whether the clauses admit an undeclared key with its (last) value.
bool admitted(WalkContext& context, const ir::Node& dict, std::string_view key, const JsonValue& value) {
  const auto clauses = dict.clauses();
  if (clauses.size() == 1 &&
      (clauses[0].key.kind() == NodeKind::Anything || clauses[0].key.kind() == NodeKind::Str))
    return context.check(clauses[0].value, JsonNode{&value});
  const JsonValue key_node = JsonValue::make_string(key, is_ascii(key));
  for (const ir::Clause& clause : clauses) {
    if (context.check(clause.key, JsonNode{&key_node}) && context.check(clause.value, JsonNode{&value}))
      return true;
    if (context.abort) return false;
  }
  return false;
}

OtherKeys other_keys_of(const ir::Node& dict) {
  const auto clauses = dict.clauses();
  if (clauses.empty()) return OtherKeys::kRefused;
  if (clauses.size() == 1 && is_open_clause(clauses[0])) return OtherKeys::kIgnored;
  return OtherKeys::kGathered;
}

bool fields_hold(WalkContext& context, std::span<const ir::Field> fields, const JsonValue* const* slots) {
  // A scalar field is a type test that runs no user code, so it is made in
  // place, as the sequence check does for scalar items, where the depth
  // bound could not refuse it anyway.
  const bool scalars_in_place = context.depth < check::kMaxNesting;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ir::Node& field = fields[i].node;
    if (slots[i] == nullptr) {
      if (fields[i].required) return false;
    } else if (scalars_in_place && check::is_scalar_kind(field.kind())) {
      if (!JsonNode{slots[i]}.has_kind(field.kind())) return false;
    } else if (!context.check(field, JsonNode{slots[i]})) {
      return false;
    }
  }
  return true;
}

bool decide_record(WalkContext& context, const ir::Node& dict, std::span<const JsonMember> members) {
  const auto fields = dict.fields();
  // Only the fields' slots are cleared: most records have far fewer than
  // the slots on the stack.
  const JsonValue* on_stack[kSlotsOnStack];
  std::vector<const JsonValue*> on_heap;
  const JsonValue** slots = on_stack;
  if (fields.size() > kSlotsOnStack) {
    on_heap.resize(fields.size());
    slots = on_heap.data();
  }
  for (std::size_t i = 0; i < fields.size(); ++i) slots[i] = nullptr;
  FieldFinder finder(context, dict);
  KeyOrderGuess& guess = key_order_guess;
  const auto field_of = [&](std::string_view key, std::size_t position) {
    return guessed_field(guess, fields, position, key, finder);
  };
  std::vector<const JsonMember*> others;
  if (!read_object_pairs(members, field_of, slots, other_keys_of(dict), others)) return false;
  if (!fields_hold(context, fields, slots)) return false;
  for (const JsonMember* pair : others)
    if (!admitted(context, dict, pair->key, pair->value)) return false;
  return true;
}

}  // namespace

bool check_dict(WalkContext& context, const ir::Node& node, const JsonNode& value) {
  if (value.node->kind() != JsonKind::JsonObject) {
    check::record_kind_violation(context, node, value);
    return false;
  }
  check::SubWalk deciding(context, check::WalkMode::Decide, nullptr);
  return decide_record(context, node, value.node->members());
}

}  // namespace tarnwick::json
