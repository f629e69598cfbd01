// `JsonNode`: the walk's value adapter for a node of a natively parsed JSON
// document (the concept is described in check/walk/walk.hpp). Each check
// reads the node as the Python object it denotes would be read: `true` is an
// int as well as a bool, an integer token is never a float, an array is a
// list (never a tuple), an object is a dict with str keys, nothing is bytes,
// a set or a tuple. Only a check that must ask the interpreter (a literal, an
// isinstance, a constraint, an attribute read, a violation's text) gets a
// Python object, built for that node alone by `to_python`.
//
// A document is a tree, so the node's address serves as its identity for the
// back-edge cycle test, which therefore never fires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/walk/context.hpp"
#include "check/walk/json_value_sets.hpp"
#include "check/walk/native_constraints.hpp"
#include "check/walk/python_object.hpp"
#include "ir/node.hpp"
#include "json/value.hpp"

namespace tarnwick::json {

struct JsonNode {
  const JsonValue* node;

  const void* identity() const noexcept { return node; }

  bool has_kind(ir::NodeKind kind) const noexcept {
    const JsonKind json = node->kind();
    switch (kind) {
      case ir::NodeKind::Anything: return true;
      case ir::NodeKind::NoneType: return json == JsonKind::JsonNull;
      case ir::NodeKind::Bool: return json == JsonKind::JsonBool;
      case ir::NodeKind::Int:
        return json == JsonKind::JsonInt || json == JsonKind::JsonBigInt || json == JsonKind::JsonBool;
      case ir::NodeKind::Float: return json == JsonKind::JsonFloat;
      case ir::NodeKind::Str: return json == JsonKind::JsonString;
      default: return false;
    }
  }

  bool exact_int64(std::int64_t& out) const noexcept {
    if (node->kind() != JsonKind::JsonInt) return false;
    out = node->int_value();
    return true;
  }

  bool exact_text(std::string_view& out, std::string& scratch) const {
    if (node->kind() != JsonKind::JsonString) return false;
    out = node->string_text(scratch);
    return true;
  }

  // An integer token within 64 bits or a float token (`true` is an int, but not an exact one).
  bool native_number(check::NativeNumber& out) const noexcept {
    if (node->kind() == JsonKind::JsonInt) {
      out.is_int = true;
      out.integer = node->int_value();
      return true;
    }
    if (node->kind() != JsonKind::JsonFloat) return false;
    out.is_int = false;
    out.real = node->float_value();
    return true;
  }

  // A string's code points (counted, not decoded) and an array's items; an
  // object's dict would drop repeated keys, so its length is not read here.
  bool native_length(std::size_t& out) const noexcept {
    if (node->kind() == JsonKind::JsonString) {
      out = node->string_length();
      return true;
    }
    if (node->kind() == JsonKind::JsonArray) {
      out = node->items().size();
      return true;
    }
    return false;
  }

  check::PythonObject python(check::WalkContext&) const;

  // The violation's value text: the rendering of the object the node
  // denotes, "<unrepresentable>" if that cannot be built.
  std::string text(check::WalkContext& context) const;
};

// The items of an array read as a list.
class JsonItems {
 public:
  class Item {
   public:
    explicit Item(const JsonValue* node) noexcept : node_(node) {}
    JsonNode value() const noexcept { return JsonNode{node_}; }

   private:
    const JsonValue* node_;
  };

  explicit JsonItems(std::span<const JsonValue> items) noexcept : items_(items) {}

  std::size_t size() const noexcept { return items_.size(); }
  bool unchanged() const noexcept { return true; }  // a parsed document never changes
  std::optional<Item> item(std::size_t i) const noexcept { return Item(&items_[i]); }
  bool all_have_kind(ir::NodeKind kind) const noexcept {
    for (const JsonValue& item : items_)
      if (!JsonNode{&item}.has_kind(kind)) return false;
    return true;
  }

 private:
  std::span<const JsonValue> items_;
};

inline std::optional<JsonItems> items_of(const JsonNode& value, bool is_tuple) noexcept {
  if (is_tuple || value.node->kind() != JsonKind::JsonArray) return std::nullopt;
  return JsonItems(value.node->items());
}

// No JSON value is a set or a frozenset.
bool check_set(check::WalkContext& context, const ir::Node& node, const JsonNode& value);

inline bool holds_mapping(const JsonNode& value) noexcept { return value.node->kind() == JsonKind::JsonObject; }
inline bool holds_set(const JsonNode&, bool) noexcept { return false; }

// An object against a Dict node, always deciding (see json_dicts.cpp).
bool check_dict(check::WalkContext& context, const ir::Node& node, const JsonNode& value);

// Whether the node is surely in a JSON value set (check/walk/json_value_sets.hpp):
// every parsed node is a JSON value, its floats finite, so only nesting
// deeper than `levels` containers leaves the answer to the walk.
bool surely_json_value(const JsonNode& value, check::JsonFloats floats, std::uint32_t levels) noexcept;

}  // namespace tarnwick::json
