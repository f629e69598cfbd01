// The checking builder behind streams_as_member (see stream_check.hpp).
//
// `place_` is what the next value must be: the root's place, an array's
// items, or the place of the field the last key named. A container opens a
// frame that remembers the place to go back to; an object's frame also keeps
// which fields it has met and the previous key's field, from which the key
// order hints of the walk (check/walk/key_order_hints.hpp, one set per call)
// guess the next key, so the scanner can match it without a string scan. A
// value the plan takes whatever it is is skipped: its containers are only
// counted.
#include "json/stream/stream_check.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "check/walk/key_order_hints.hpp"
#include "json/key_names.hpp"
#include "json/scanner.hpp"

namespace tarnwick::json {

namespace {

// Integers of up to this many digits never meet the interpreter's digit
// limit (json/native_document.cpp reads the limit beyond it).
constexpr std::size_t kDigitsBelowAnyLimit = 640;

class StreamChecker {
 public:
  explicit StreamChecker(const StreamPlan& plan) noexcept
      : plan_(plan), place_(&plan.values[static_cast<std::size_t>(plan.root)]) {}

  bool null_value() const noexcept { return scalar(kNullToken); }
  bool bool_value(bool) const noexcept { return scalar(kBoolToken); }
  bool int_value(std::int64_t) const noexcept { return scalar(kIntToken); }
  bool big_int_value(std::string_view digits) const noexcept {
    return digits.size() - (digits.front() == '-') <= kDigitsBelowAnyLimit && scalar(kIntToken);
  }
  bool float_value(const FloatToken&) const noexcept { return scalar(kFloatToken); }
  bool string_value(std::string_view, StringInfo) const noexcept { return scalar(kStringToken); }
  bool takes_undecoded_strings() const noexcept { return true; }

  bool begin_array() noexcept {
    if (!deeper()) return false;
    if (skipped_ > 0 || place_->anything) return skip();
    if (place_->items == kNoPlan) return false;
    push(nullptr);
    place_ = &plan_.values[static_cast<std::size_t>(place_->items)];
    return true;
  }

  bool end_array(std::size_t) noexcept {
    if (skipped_ > 0) return unskip();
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
      const std::uint64_t bit = std::uint64_t{1} << field;
      if (frame.seen & bit) return false;  // the walk reads the last of repeated keys
      frame.seen |= bit;
      if (frame.hints) frame.hints->next_after[frame.previous] = static_cast<std::uint8_t>(field);
      frame.previous = static_cast<std::uint8_t>(field + 1);
      place_ = &plan_.values[static_cast<std::size_t>(object.fields[field].value)];
      return true;
    }
    if (object.others == kNoPlan) return false;
    place_ = &plan_.values[static_cast<std::size_t>(object.others)];
    return true;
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

 private:
  struct Frame {
    const PlannedObject* object;            // null for an array
    const PlannedValue* outer;              // the place to go back to when the container closes
    check::KeyOrderHints::Record* hints;    // null for an array or a record of many fields
    std::uint64_t seen;
    std::uint8_t previous;                  // the last key's field plus one, 0 before the first
  };

  bool scalar(std::uint8_t token) const noexcept {
    return skipped_ > 0 || place_->anything || (place_->tokens & token) != 0;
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
    if (expected < fields.size() && same_name(fields[expected].name, key)) return expected;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (same_name(fields[i].name, key)) return i;
    return fields.size();
  }

  const StreamPlan& plan_;
  const PlannedValue* place_;
  std::uint32_t depth_ = 0;    // open containers, skipped ones included
  std::uint32_t skipped_ = 0;  // open containers inside a skipped value
  std::size_t frame_count_ = 0;
  std::array<Frame, kMaxPlannedDepth> frames_;
  check::KeyOrderHints hints_;
};

static_assert(Builder<StreamChecker>);

}  // namespace

bool streams_as_member(const StreamPlan& plan, std::string_view document) noexcept {
  try {
    StreamChecker checker(plan);
    return scan(document, checker).ok();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tarnwick::json
