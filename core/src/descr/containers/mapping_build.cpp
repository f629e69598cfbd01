// The MappingAtom of a record or mapping node. Fields become explicit str
// keys; each clause (K, V) splits K into explicit key constants and whole key
// kinds, and a key is admitted with a value V' when some clause admits both,
// so a constant or kind covered by several clauses takes the join of their
// value Descriptors. Kinds no clause covers are forbidden.
#include <array>
#include <map>
#include <set>

#include "descr/builder.hpp"

namespace tarnwick::descr {
namespace {

using ir::Node;
using ir::NodeKind;

struct KeyCover {
  std::vector<KeyConstant> constants;
  std::array<bool, kKeyKinds> kinds{};
};

// Splits a clause key into constants and kinds; fails for any other shape.
std::optional<KeyCover> decompose(const Node& key, Builder& builder) {
  KeyCover cover;
  std::vector<const Node*> work{&key};
  while (!work.empty()) {
    const Node& node = *work.back();
    work.pop_back();
    switch (node.kind()) {
      case NodeKind::Anything: cover.kinds.fill(true); break;
      case NodeKind::Nothing: break;
      case NodeKind::NoneType: cover.kinds[kKeyNone] = true; break;
      case NodeKind::Bool: cover.kinds[kKeyBool] = true; break;
      case NodeKind::Int: cover.kinds[kKeyInt] = cover.kinds[kKeyBool] = true; break;
      case NodeKind::Float: cover.kinds[kKeyFloat] = true; break;
      case NodeKind::Str: cover.kinds[kKeyStr] = true; break;
      case NodeKind::Bytes: cover.kinds[kKeyBytes] = true; break;
      case NodeKind::Union:
        for (const Node& member : node.members()) work.push_back(&member);
        break;
      case NodeKind::Literal: {
        const ConstantDescription c = builder.describe_constant(node.index());
        using Tag = ConstantDescription::Tag;
        switch (c.tag) {
          case Tag::None: cover.constants.push_back({KeyConstant::Tag::None, 0, {}}); break;
          case Tag::Bool: cover.constants.push_back({KeyConstant::Tag::Bool, c.boolean ? 1 : 0, {}}); break;
          case Tag::Int: cover.constants.push_back({KeyConstant::Tag::Int, c.integer, {}}); break;
          case Tag::Str: cover.constants.push_back({KeyConstant::Tag::Str, 0, c.bytes}); break;
          case Tag::Bytes: cover.constants.push_back({KeyConstant::Tag::Bytes, 0, c.bytes}); break;
          default: return std::nullopt;
        }
        break;
      }
      default: return std::nullopt;
    }
  }
  return cover;
}

bool add_join(std::optional<DescriptorRef>& into, const DescriptorRef& value) {
  if (!into) {
    into = value;
    return true;
  }
  std::optional<DescriptorRef> both = join(*into, value);
  if (!both) return false;
  into = *both;
  return true;
}

}  // namespace

std::optional<MappingAtom> Builder::mapping(const Node& dict, int depth, int unfold, Polarity polarity) {
  MappingConjunct conjunct;
  std::set<std::string> field_names;
  for (const ir::Field& field : dict.fields()) {
    std::optional<DescriptorRef> value = build_ref(field.node, depth, unfold, polarity);
    if (!value) return std::nullopt;
    field_names.emplace(field.name_view());
    conjunct.keys[KeyConstant{KeyConstant::Tag::Str, 0, std::string(field.name_view())}] =
        KeyEntry{std::move(*value), !field.required};
  }
  std::map<KeyConstant, std::optional<DescriptorRef>> by_constant;
  std::array<std::optional<DescriptorRef>, kKeyKinds> by_kind;
  for (const ir::Clause& clause : dict.clauses()) {
    std::optional<KeyCover> cover = decompose(clause.key, *this);
    if (!cover) return std::nullopt;
    std::optional<DescriptorRef> value = build_ref(clause.value, depth, unfold, polarity);
    if (!value) return std::nullopt;
    for (const KeyConstant& key : cover->constants)
      if (!add_join(by_constant[key], *value)) return std::nullopt;
    for (int k = 0; k < kKeyKinds; ++k)
      if (cover->kinds[k] && !add_join(by_kind[k], *value)) return std::nullopt;
  }
  for (auto& [key, value] : by_constant) {
    if (key.tag == KeyConstant::Tag::Str && field_names.contains(key.bytes)) continue;
    if (by_kind[key.kind()] && !add_join(value, *by_kind[key.kind()])) return std::nullopt;
    conjunct.keys[key] = KeyEntry{*value, true};
  }
  for (int k = 0; k < kKeyKinds; ++k)
    conjunct.kinds[k] = KeyEntry{by_kind[k] ? *by_kind[k] : Descriptor::shared_empty(), true};
  return normalised({std::move(conjunct)});
}

}  // namespace tarnwick::descr
