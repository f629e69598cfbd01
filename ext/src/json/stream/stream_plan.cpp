// Compiling a schema into a stream plan (see stream_plan.hpp). One pass over
// the term from the root; a back edge compiles its definition once, its
// place reserved first so that a recursive definition can name itself.
#include "json/stream/stream_plan.hpp"

#include <algorithm>

namespace tarnwick::json {

namespace {

using ir::NodeKind;

// Whatever the number of definitions, the walk's guards stay far off: each
// container level opens at most one expansion of every definition and a few
// dispatches, and 128 expansions and 512 dispatches are the limits.

bool is_plain(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

std::uint32_t planned_depth(std::size_t definitions) {
  return std::min<std::uint32_t>(kMaxPlannedDepth, static_cast<std::uint32_t>(100 / (definitions + 1)));
}

class Planner {
 public:
  Planner(const ir::Schema& schema, std::span<const check::JsonFloats> json_value_definitions)
      : schema_(schema),
        json_value_definitions_(json_value_definitions),
        definition_places_(schema.definitions.size(), kNoPlan),
        in_progress_(schema.definitions.size(), false) {}

  std::optional<StreamPlan> run() {
    const std::optional<std::int32_t> root = place_of(schema_.root);
    if (!root) return std::nullopt;
    plan_.root = *root;
    plan_.max_depth = planned_depth(schema_.definitions.size());
    return std::move(plan_);
  }

 private:
  // A new place for `node`, or its definition's place for a back edge.
  std::optional<std::int32_t> place_of(const ir::Node& node) {
    if (node.kind() == NodeKind::BackEdge && !is_json_value_set(node.index())) return definition(node.index());
    PlannedValue value;
    if (!merge(node, value)) return std::nullopt;
    plan_.values.push_back(value);
    return static_cast<std::int32_t>(plan_.values.size() - 1);
  }

  std::optional<std::int32_t> definition(ir::DefinitionIndex index) {
    if (index >= schema_.definitions.size()) return std::nullopt;
    if (definition_places_[index] != kNoPlan) return definition_places_[index];
    const auto place = static_cast<std::int32_t>(plan_.values.size());
    plan_.values.emplace_back();
    definition_places_[index] = place;
    in_progress_[index] = true;
    PlannedValue value;
    if (!merge(schema_.definitions[index], value)) return std::nullopt;
    in_progress_[index] = false;
    plan_.values[place] = value;
    return place;
  }

  bool is_json_value_set(ir::DefinitionIndex index) const {
    return index < json_value_definitions_.size() && json_value_definitions_[index] != check::JsonFloats::None;
  }

  // Adds what `node` accepts to `value`; false when it has no planned form.
  bool merge(const ir::Node& node, PlannedValue& value) {
    switch (node.kind()) {
      case NodeKind::Anything: value.anything = true; return true;
      case NodeKind::Nothing: return true;
      case NodeKind::NoneType: value.tokens |= kNullToken; return true;
      case NodeKind::Bool: value.tokens |= kBoolToken; return true;
      case NodeKind::Int: value.tokens |= kIntToken | kBoolToken; return true;
      case NodeKind::Float: value.tokens |= kFloatToken; return true;
      case NodeKind::Str: value.tokens |= kStringToken; return true;
      case NodeKind::Union:
        for (const ir::Node& member : node.members())
          if (!merge(member, value)) return false;
        return true;
      case NodeKind::Sequence: return merge_list(node, value);
      case NodeKind::Dict: return merge_dict(node, value);
      case NodeKind::BackEdge: return merge_definition(node.index(), value);
      default: return false;
    }
  }

  bool merge_list(const ir::Node& node, PlannedValue& value) {
    if (node.is_tuple() || !node.prefix().empty() || node.tail() == nullptr || value.items != kNoPlan) return false;
    const std::optional<std::int32_t> items = place_of(*node.tail());
    if (!items) return false;
    value.items = *items;
    return true;
  }

  bool merge_dict(const ir::Node& node, PlannedValue& value) {
    const auto fields = node.fields();
    const auto clauses = node.clauses();
    if (value.object != kNoPlan || fields.size() > PlannedObject::kMaxFields || clauses.size() > 1) return false;
    PlannedObject object;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::optional<std::int32_t> field = place_of(fields[i].node);
      if (!field) return false;
      object.fields.push_back({fields[i].name_view(), *field, is_plain(fields[i].name_view())});
      if (fields[i].required) object.required |= std::uint64_t{1} << i;
    }
    if (!clauses.empty()) {
      const NodeKind key = clauses[0].key.kind();
      if (key != NodeKind::Anything && key != NodeKind::Str) return false;
      const std::optional<std::int32_t> others = place_of(clauses[0].value);
      if (!others) return false;
      object.others = *others;
    }
    plan_.objects.push_back(std::move(object));
    value.object = static_cast<std::int32_t>(plan_.objects.size() - 1);
    return true;
  }

  // A union member naming a definition: the definition's finished place is
  // merged in; one still being compiled has no shape yet.
  bool merge_definition(ir::DefinitionIndex index, PlannedValue& value) {
    if (is_json_value_set(index)) {
      value.anything = true;
      return true;
    }
    const std::optional<std::int32_t> place = definition(index);
    if (!place || in_progress_[index]) return false;
    const PlannedValue found = plan_.values[*place];
    if ((found.object != kNoPlan && value.object != kNoPlan) || (found.items != kNoPlan && value.items != kNoPlan))
      return false;
    value.tokens |= found.tokens;
    value.anything = value.anything || found.anything;
    if (found.object != kNoPlan) value.object = found.object;
    if (found.items != kNoPlan) value.items = found.items;
    return true;
  }

  const ir::Schema& schema_;
  std::span<const check::JsonFloats> json_value_definitions_;
  std::vector<std::int32_t> definition_places_;
  std::vector<bool> in_progress_;
  StreamPlan plan_;
};

}  // namespace

std::optional<StreamPlan> plan_stream_check(const ir::Schema& schema,
                                            std::span<const check::JsonFloats> json_value_definitions) {
  return Planner(schema, json_value_definitions).run();
}

}  // namespace tarnwick::json
