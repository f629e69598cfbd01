// The checking builder behind streams_as_member (see stream_check.hpp).
//
// `place_` is what the next value must be: the root's place, an array's
// items, or the place of the field the last key named. A container opens a
// frame that remembers the place to go back to; an object's frame also keeps
// which fields it has met and the previous key's field, from which the key
// order hints of the walk (check/walk/key_order_hints.hpp, one set per call)
// guess the next key, so the scanner can match it without a string scan. A
// value the plan takes whatever it is is skipped: its containers are only
// counted. A scalar outside its place's tokens is made into the JsonValue the
// tree would hold and walked against the place's node, in a deciding walk
// made at the first such scalar.
#include "json/stream/stream_check.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>

#include "check/walk/dispatch.hpp"
#include "check/walk/key_order_hints.hpp"
#include "check/walk/run.hpp"
#include "json/key_names.hpp"
#include "json/scanner.hpp"
#include "json/walk/json_node.hpp"

namespace tarnwick::json {

namespace {

// Integers of up to this many digits never meet the interpreter's digit
// limit (json/native_document.cpp reads the limit beyond it).
constexpr std::size_t kDigitsBelowAnyLimit = 640;

class StreamChecker {
 public:
  StreamChecker(const ir::Schema& schema, const check::Precompute& precompute) noexcept
      : schema_(schema),
        precompute_(precompute),
        plan_(precompute.stream_plan()),
        place_(&plan_.values[static_cast<std::size_t>(plan_.root)]) {}

  bool null_value() { return scalar(kNullToken, [] { return JsonValue(); }); }
  bool bool_value(bool value) { return scalar(kBoolToken, [&] { return JsonValue::make_bool(value); }); }
  bool int_value(std::int64_t value) { return scalar(kIntToken, [&] { return JsonValue::make_int(value); }); }
  bool big_int_value(std::string_view digits) {
    return digits.size() - (digits.front() == '-') <= kDigitsBelowAnyLimit &&
           scalar(kIntToken, [&] { return JsonValue::make_big_int(digits); });
  }
  bool float_value(const FloatToken& token) {
    return scalar(kFloatToken, [&] { return JsonValue::make_float(token.text); });
  }
  bool string_value(std::string_view text, StringInfo info) {
    return text.size() <= kMaxJsonSize && scalar(kStringToken, [&] {
             return info.undecoded ? JsonValue::make_undecoded_string(text, info.ascii)
                                   : JsonValue::make_string(text, info.ascii);
           });
  }
  bool takes_undecoded_strings() const noexcept { return true; }

  bool begin_array() noexcept {
    if (!deeper()) return false;
    if (skipped_ > 0 || place_->anything) return skip();
    if (place_->items == kNoPlan) return false;
    push(nullptr);
    place_ = &plan_.values[static_cast<std::size_t>(place_->items)];
    return true;
  }

  bool end_array(std::size_t count) noexcept {
    if (skipped_ > 0) return unskip();
    const PlannedValue& array = *frames_[frame_count_ - 1].outer;
    if (count < array.min_items || count > array.max_items) return false;
    pop();
    return true;
  }

  bool begin_object() noexcept {
    if (!deeper()) return false;
    if (skipped_ > 0 || place_->anything) return skip();
    if (place_->object == kNoPlan) return false;
    push(&plan_.objects[static_cast<std::size_t>(place_->object)]);
    return true;
  }

  bool key(std::string_view text, StringInfo) noexcept {
    if (skipped_ > 0) return true;
    Frame& frame = frames_[frame_count_ - 1];
    const PlannedObject& object = *frame.object;
    const std::size_t field = find_field(frame, text);
    if (field < object.fields.size()) {
      if (frame.hints) frame.hints->next_after[frame.previous] = static_cast<std::uint8_t>(field);
      return meet_field(frame, field);
    }
    if (object.others == kNoPlan) return false;
    place_ = &plan_.values[static_cast<std::size_t>(object.others)];
    return true;
  }

  // The key expected_key() named, found by the scanner where it expected it:
  // the field the hints gave, with nothing to look up.
  bool expected_key_found() noexcept {
    Frame& frame = frames_[frame_count_ - 1];
    return meet_field(frame, expected_field(frame));
  }

  // The field the next key probably names, when the document spells its
  // name as it is.
  std::string_view expected_key() const noexcept {
    if (skipped_ > 0) return {};
    const Frame& frame = frames_[frame_count_ - 1];
    const std::size_t field = expected_field(frame);
    const auto& fields = frame.object->fields;
    if (field >= fields.size() || !fields[field].plain) return {};
    return fields[field].name;
  }

  bool end_object(std::size_t) noexcept {
    if (skipped_ > 0) return unskip();
    const Frame& frame = frames_[frame_count_ - 1];
    if ((frame.seen & frame.object->required) != frame.object->required) return false;
    pop();
    return true;
  }

  // The fatal exception a walked check raised, once the scan has stopped.
  py::Owned take_pending_error() { return walk_ ? std::move(walk_->pending_error) : py::Owned(); }

 private:
  struct Frame {
    const PlannedObject* object;          // null for an array
    const PlannedValue* outer;            // the container's own place, current again when it closes
    check::KeyOrderHints::Record* hints;  // null for an array or a record of many fields
    std::uint64_t seen;
    std::uint8_t previous;                // the last key's field plus one, 0 before the first
  };

  template <typename Make>
  bool scalar(std::uint8_t token, Make make) {
    if (skipped_ > 0 || place_->anything || (place_->tokens & token) != 0) return true;
    return place_->scalars != nullptr && walked(*place_->scalars, make());
  }

  // Enters the value of the object's declared field `field`.
  bool meet_field(Frame& frame, std::size_t field) noexcept {
    const std::uint64_t bit = std::uint64_t{1} << field;
    if (frame.seen & bit) return false;  // the walk reads the last of repeated keys
    frame.seen |= bit;
    frame.previous = static_cast<std::uint8_t>(field + 1);
    place_ = &plan_.values[static_cast<std::size_t>(frame.object->fields[field].value)];
    return true;
  }

  bool walked(const ir::Node& node, const JsonValue& value) {
    if (!walk_) walk_.emplace(schema_.pool, schema_.definitions, &precompute_, check::WalkMode::Decide, nullptr, nullptr);
    return walk_->check(node, JsonNode{&value}) && !walk_->pending_error;
  }

  bool deeper() noexcept { return ++depth_ <= plan_.max_depth; }

  bool skip() noexcept {
    ++skipped_;
    return true;
  }

  bool unskip() noexcept {
    --skipped_;
    --depth_;
    return true;
  }

  void push(const PlannedObject* object) noexcept {
    check::KeyOrderHints::Record* hints =
        object && object->fields.size() <= check::KeyOrderHints::kFields ? &hints_.of(object) : nullptr;
    frames_[frame_count_++] = Frame{object, place_, hints, 0, 0};
  }

  void pop() noexcept {
    place_ = frames_[--frame_count_].outer;
    --depth_;
  }

  // The field the hints expect next (KeyOrderHints::kUnknown when none).
  static std::size_t expected_field(const Frame& frame) noexcept {
    return frame.hints ? frame.hints->next_after[frame.previous] : check::KeyOrderHints::kUnknown;
  }

  // The declared field `key` names, or the field count.
  static std::size_t find_field(const Frame& frame, std::string_view key) noexcept {
    const auto& fields = frame.object->fields;
    const std::size_t expected = expected_field(frame);
    // The scanner hands over the expected name itself when the input spells it.
    if (expected < fields.size() &&
        (fields[expected].name.data() == key.data() || same_name(fields[expected].name, key)))
      return expected;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (same_name(fields[i].name, key)) return i;
    return fields.size();
  }

  const ir::Schema& schema_;
  const check::Precompute& precompute_;
  const StreamPlan& plan_;
  const PlannedValue* place_;
  std::optional<check::WalkContext> walk_;  // made for the first scalar that needs it
  std::uint32_t depth_ = 0;    // open containers, skipped ones included
  std::uint32_t skipped_ = 0;  // open containers inside a skipped value
  std::size_t frame_count_ = 0;
  std::array<Frame, kMaxPlannedDepth> frames_;
  check::KeyOrderHints hints_;
};

static_assert(Builder<StreamChecker>);

}  // namespace

int streams_as_member(const ir::Schema& schema, const check::Precompute& precompute, std::string_view document) {
  try {
    StreamChecker checker(schema, precompute);
    if (scan(document, checker).ok()) return 1;
    if (py::Owned error = checker.take_pending_error()) {
      check::restore_exception(std::move(error));
      return -1;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace tarnwick::json
