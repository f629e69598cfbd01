// The stream plan: a schema compiled for deciding a JSON document while it is
// scanned, with no tree (stream_check.hpp runs it).
//
// A place in the document (the root, an array's items, a field's value) is a
// `PlannedValue`: the scalar tokens it accepts whatever their value, whether
// it takes any value at all, the node the walk checks any other scalar
// against, and the object and array shapes it accepts. A union merges its
// members into one place, so `int | None` or `list[str] | None` cost one
// test; a member that needs a value's contents (a literal, a constraint, a
// set operator, a class) makes the whole union the node a scalar is walked
// against, exactly as the tree walk would check it. The tokens read as the
// walk reads a parsed node (json/walk/json_node.hpp): `true` is an int, an
// integer token is never a float.
//
// A plan only ever proves membership: where a container meets a place with
// no shape for it (a second record shape in a union, a record of another
// kind of key, a refined record), the checker gives up and the caller asks
// the tree walk, which also explains. A union's first record and first list
// shape are planned: when one of them accepts the value, the union does.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "check/walk/json_value_sets.hpp"
#include "ir/schema.hpp"

namespace tarnwick::json {

enum TokenBits : std::uint8_t {
  kNullToken = 1,
  kBoolToken = 2,
  kIntToken = 4,
  kFloatToken = 8,
  kStringToken = 16,
};

inline constexpr std::int32_t kNoPlan = -1;

// The deepest nesting a plan ever takes on (StreamPlan::max_depth).
inline constexpr std::uint32_t kMaxPlannedDepth = 32;

struct PlannedValue {
  std::uint8_t tokens = 0;              // TokenBits accepted as a whole value
  bool anything = false;                // every JSON value is accepted
  const ir::Node* scalars = nullptr;    // walked for a scalar token outside `tokens`
  std::int32_t object = kNoPlan;        // into StreamPlan::objects
  std::int32_t items = kNoPlan;         // an array's items, into StreamPlan::values
  std::size_t min_items = 0;            // an array's length bounds
  std::size_t max_items = std::numeric_limits<std::size_t>::max();
};

struct PlannedField {
  std::string_view name;  // a view into the schema's own text
  std::int32_t value;
  bool plain;  // only printable ASCII other than '"' and '\\': a document spells it as it is
};

struct PlannedObject {
  static constexpr std::size_t kMaxFields = 64;
  std::vector<PlannedField> fields;
  std::uint64_t required = 0;      // bit i: fields[i] is required
  std::int32_t others = kNoPlan;   // the value of an undeclared key; kNoPlan: refused
};

struct StreamPlan {
  std::vector<PlannedValue> values;
  std::vector<PlannedObject> objects;
  std::int32_t root = kNoPlan;
  // Containers nested deeper than this are left to the tree walk, which
  // counts its own guards (active definitions, open dispatches) on the way.
  std::uint32_t max_depth = 0;
};

// The plan of `schema`, whose nodes it points into. `json_value_definitions`
// says which definitions are the JSON value set (every parsed document is in
// it, up to the walk's nesting guards).
StreamPlan plan_stream_check(const ir::Schema& schema, std::span<const check::JsonFloats> json_value_definitions);

}  // namespace tarnwick::json
