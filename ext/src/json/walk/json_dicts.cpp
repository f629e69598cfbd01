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
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/walk/dispatch.hpp"
#include "check/walk/kind_violation.hpp"
#include "json/key_names.hpp"
#include "json/object_pairs.hpp"
#include "json/python_values.hpp"
#include "json/walk/json_node.hpp"

namespace tarnwick::json {

namespace {

using check::WalkContext;
using ir::NodeKind;

constexpr std::size_t kSlotsOnStack = 16;

bool is_open_clause(const ir::Clause& clause) {
  return clause.value.kind() == NodeKind::Anything &&
         (clause.key.kind() == NodeKind::Anything || clause.key.kind() == NodeKind::Str);
}

// Finds the declared field a key names. A record of up to sixteen fields
// first tries the field its key order hints expect after the previous key
// (check/walk/key_order_hints.hpp), then scans its fields; a larger one asks
// the precompute's name index (or an index made for this call when there is
// no precompute).
class FieldFinder {
 public:
  FieldFinder(WalkContext& context, const ir::Node& dict, std::span<const ir::Field> fields)
      : context_(context),
        dict_(dict),
        fields_(fields),
        hints_(fields_.size() <= check::KeyOrderHints::kFields ? &context.key_order_hints().of(fields_.data())
                                                                 : nullptr) {}

  // The field's position, or -1.
  std::ptrdiff_t find(std::string_view key) {
    if (hints_ == nullptr) {
      const auto& index = name_index();
      const auto at = index.find(key);
      return at == index.end() ? -1 : static_cast<std::ptrdiff_t>(at->second);
    }
    const std::size_t expected = hints_->next_after[previous_];
    if (expected < fields_.size() && same_name(fields_[expected].name_view(), key)) return found(expected);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (same_name(fields_[i].name_view(), key)) {
        hints_->next_after[previous_] = static_cast<std::uint8_t>(i);
        return found(i);
      }
    }
    return -1;
  }

 private:
  std::ptrdiff_t found(std::size_t field) noexcept {
    previous_ = field + 1;
    return static_cast<std::ptrdiff_t>(field);
  }

  const std::unordered_map<std::string_view, std::uint32_t>& name_index() {
    if (!keys_ && context_.precompute) keys_ = context_.precompute->record_keys(dict_);
    if (keys_) return keys_->field_of;
    if (!built_) {
      built_.emplace();
      for (std::uint32_t i = 0; i < fields_.size(); ++i) built_->emplace(fields_[i].name_view(), i);
    }
    return *built_;
  }

  const WalkContext& context_;
  const ir::Node& dict_;
  std::span<const ir::Field> fields_;
  check::KeyOrderHints::Record* hints_;  // null for a record with many fields
  std::size_t previous_ = 0;             // the last key's field plus one, 0 before the first
  const check::RecordKeys* keys_ = nullptr;
  std::optional<std::unordered_map<std::string_view, std::uint32_t>> built_;  // made only when needed
};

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
  // The slots on the stack are cleared whole, in a few stores rather than a
  // call; a larger record's slots start cleared on the heap.
  const JsonValue* on_stack[kSlotsOnStack] = {};
  std::vector<const JsonValue*> on_heap;
  const JsonValue** slots = on_stack;
  if (fields.size() > kSlotsOnStack) {
    on_heap.resize(fields.size());
    slots = on_heap.data();
  }
  FieldFinder finder(context, dict, fields);
  std::vector<const JsonMember*> others;
  const auto field_of = [&](std::string_view key) { return finder.find(key); };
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
