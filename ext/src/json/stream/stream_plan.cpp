// Compiling a schema into a stream plan (see stream_plan.hpp). One pass over
// the term from the root; a back edge compiles its definition once, its
// place reserved first so that a recursive definition can name itself.
#include "json/stream/stream_plan.hpp"

#include <algorithm>

namespace tarnwick::json {

namespace {

using ir::NodeKind;

bool is_plain(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// Whatever the number of definitions, the walk's guards stay far off: each
// container level opens at most one expansion of every definition and a few
// dispatches, and 128 expansions and 512 dispatches are the limits.
std::uint32_t planned_depth(std::size_t definitions) {
  return std::min<std::uint32_t>(kMaxPlannedDepth, static_cast<std::uint32_t>(100 / (definitions + 1)));
}

bool only_lengths(std::span<const ir::Constraint> constraints) {
  return std::all_of(constraints.begin(), constraints.end(), [](const ir::Constraint& constraint) {
    return constraint.kind == ir::ConstraintKind::MinLen || constraint.kind == ir::ConstraintKind::MaxLen;
  });
}

bool is_list(const ir::Node& node) {
  return node.kind() == NodeKind::Sequence && !node.is_tuple() && node.prefix().empty() && node.tail() != nullptr;
}

class Planner {
 public:
  Planner(const ir::Schema& schema, std::span<const check::JsonFloats> json_value_definitions)
      : schema_(schema),
        json_value_definitions_(json_value_definitions),
        definition_places_(schema.definitions.size(), kNoPlan),
        in_progress_(schema.definitions.size(), false) {}

  StreamPlan run() {
    plan_.root = place_of(schema_.root);
    plan_.max_depth = planned_depth(schema_.definitions.size());
    return std::move(plan_);
  }

 private:
  // A new place for `node`, or its definition's place for a back edge.
  std::int32_t place_of(const ir::Node& node) {
    if (node.kind() == NodeKind::BackEdge && node.index() < schema_.definitions.size() &&
        !is_json_value_set(node.index()))
      return definition(node.index());
    PlannedValue value;
    merge(node, value);
    plan_.values.push_back(value);
    return static_cast<std::int32_t>(plan_.values.size() - 1);
  }

  std::int32_t definition(ir::DefinitionIndex index) {
    if (definition_places_[index] != kNoPlan) return definition_places_[index];
    const auto place = static_cast<std::int32_t>(plan_.values.size());
    plan_.values.emplace_back();
    definition_places_[index] = place;
    in_progress_[index] = true;
    PlannedValue value;
    merge(schema_.definitions[index], value);
    in_progress_[index] = false;
    plan_.values[static_cast<std::size_t>(place)] = value;
    return place;
  }

  bool is_json_value_set(ir::DefinitionIndex index) const {
    return index < json_value_definitions_.size() && json_value_definitions_[index] != check::JsonFloats::None;
  }

  // Adds what `node` accepts to `value`.
  void merge(const ir::Node& node, PlannedValue& value) {
    switch (node.kind()) {
      case NodeKind::Anything: value.anything = true; return;
      case NodeKind::Nothing:
      case NodeKind::Bytes:
      case NodeKind::Set: return;  // no JSON value is one
      case NodeKind::NoneType: value.tokens |= kNullToken; return;
      case NodeKind::Bool: value.tokens |= kBoolToken; return;
      case NodeKind::Int: value.tokens |= kIntToken | kBoolToken; return;
      case NodeKind::Float: value.tokens |= kFloatToken; return;
      case NodeKind::Str: value.tokens |= kStringToken; return;
      case NodeKind::Union: return merge_union(node, value);
      case NodeKind::Sequence:
        if (is_list(node)) merge_list(node, value);
        return;  // a tuple is never a JSON array
      case NodeKind::Dict: return merge_dict(node, value);
      case NodeKind::BackEdge: return merge_definition(node, value);
      case NodeKind::Refined:
        if (is_list(node.base()) && only_lengths(node.constraints())) return merge_list(node, value);
        value.scalars = &node;
        return;
      default: value.scalars = &node; return;
    }
  }

  // A member that needs the walk makes the whole union the walked node.
  void merge_union(const ir::Node& node, PlannedValue& value) {
    const ir::Node* outer = value.scalars;
    value.scalars = nullptr;
    for (const ir::Node& member : node.members()) merge(member, value);
    value.scalars = value.scalars ? &node : outer;
  }

  // A list, or a list refined by its length alone; a union's first.
  void merge_list(const ir::Node& node, PlannedValue& value) {
    if (value.items != kNoPlan) return;
    const bool refined = node.kind() == NodeKind::Refined;
    value.items = place_of(*(refined ? node.base() : node).tail());
    if (!refined) return;
    for (const ir::Constraint& constraint : node.constraints()) {
      if (constraint.kind == ir::ConstraintKind::MinLen) value.min_items = std::max<std::size_t>(value.min_items, constraint.value);
      if (constraint.kind == ir::ConstraintKind::MaxLen) value.max_items = std::min<std::size_t>(value.max_items, constraint.value);
    }
  }

  // A record whose other keys are refused or all read by one clause; a union's first.
  void merge_dict(const ir::Node& node, PlannedValue& value) {
    const auto fields = node.fields();
    const auto clauses = node.clauses();
    if (value.object != kNoPlan || fields.size() > PlannedObject::kMaxFields || clauses.size() > 1) return;
    if (!clauses.empty() && clauses[0].key.kind() != NodeKind::Anything && clauses[0].key.kind() != NodeKind::Str)
      return;
    PlannedObject object;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      object.fields.push_back({fields[i].name_view(), place_of(fields[i].node), is_plain(fields[i].name_view())});
      if (fields[i].required) object.required |= std::uint64_t{1} << i;
    }
    if (!clauses.empty()) object.others = place_of(clauses[0].value);
    plan_.objects.push_back(std::move(object));
    value.object = static_cast<std::int32_t>(plan_.objects.size() - 1);
  }

  // A union member naming a definition: the definition's finished place is
  // merged in. One still being compiled has no shape yet: a scalar walks the
  // back edge, a container gives up.
  void merge_definition(const ir::Node& node, PlannedValue& value) {
    const ir::DefinitionIndex index = node.index();
    if (index >= schema_.definitions.size()) {
      value.scalars = &node;
      return;
    }
    if (is_json_value_set(index)) {
      value.anything = true;
      return;
    }
    const std::int32_t place = definition(index);
    if (in_progress_[index]) {
      value.scalars = &node;
      return;
    }
    const PlannedValue found = plan_.values[static_cast<std::size_t>(place)];
    value.tokens |= found.tokens;
    value.anything = value.anything || found.anything;
    if (found.scalars) value.scalars = &node;
    if (value.object == kNoPlan) value.object = found.object;
    if (value.items == kNoPlan) {
      value.items = found.items;
      value.min_items = found.min_items;
      value.max_items = found.max_items;
    }
  }

  const ir::Schema& schema_;
  std::span<const check::JsonFloats> json_value_definitions_;
  std::vector<std::int32_t> definition_places_;
  std::vector<bool> in_progress_;
  StreamPlan plan_;
};

}  // namespace

StreamPlan plan_stream_check(const ir::Schema& schema, std::span<const check::JsonFloats> json_value_definitions) {
  return Planner(schema, json_value_definitions).run();
}

}  // namespace tarnwick::json
