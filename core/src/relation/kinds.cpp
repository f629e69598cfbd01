// Region masks, kind classes and literal sets.
#include "relation/kinds.hpp"

namespace tarnwick::relation {

using ir::Node;
using ir::NodeKind;

namespace {

// Past this depth a node reads as inexact, which is always sound.
constexpr int kMaxMaskDepth = 256;

RegionMask mask_at(const Node& node, int depth) {
  if (depth > kMaxMaskDepth) return {};
  switch (node.kind()) {
    case NodeKind::Anything:
      return {true, kEveryRegion};
    case NodeKind::Nothing:
      return {true, 0};
    case NodeKind::NoneType:
      return {true, 0x01};
    case NodeKind::Bool:
      return {true, 0x02};
    case NodeKind::Int:
      return {true, 0x06};
    case NodeKind::Float:
      return {true, 0x08};
    case NodeKind::Str:
      return {true, 0x10};
    case NodeKind::Bytes:
      return {true, 0x20};
    case NodeKind::Union: {
      RegionMask result{true, 0};
      for (const Node& member : node.members()) {
        RegionMask m = mask_at(member, depth + 1);
        if (!m.exact) return {};
        result.bits |= m.bits;
      }
      return result;
    }
    case NodeKind::Intersection: {
      RegionMask result{true, kEveryRegion};
      for (const Node& member : node.members()) {
        RegionMask m = mask_at(member, depth + 1);
        if (!m.exact) return {};
        result.bits &= m.bits;
      }
      return result;
    }
    case NodeKind::Complement: {
      RegionMask inner = mask_at(node.inner(), depth + 1);
      if (!inner.exact) return {};
      return {true, uint8_t(kEveryRegion & ~inner.bits)};
    }
    case NodeKind::Refined:
      if (node.constraints().empty()) return mask_at(node.base(), depth + 1);
      return {};
    default:
      return {};
  }
}

}  // namespace

RegionMask region_mask(const Node& node) { return mask_at(node, 0); }

uint8_t complement_mask(KindClass kind) {
  switch (kind) {
    case KindClass::None:
      return 0x7e;
    case KindClass::Bool:
      return 0x7d;
    case KindClass::Int:
      return 0x79;
    case KindClass::Float:
      return 0x77;
    case KindClass::Str:
      return 0x6f;
    case KindClass::Bytes:
      return 0x5f;
    case KindClass::Unknown:
      return 0;
    default:
      return 0x3f;
  }
}

const Node& refined_base(const Node& node) {
  const Node* current = &node;
  while (current->kind() == NodeKind::Refined) current = &current->base();
  return *current;
}

KindClass structural_kind_class(const Node& node) {
  const Node& base = refined_base(node);
  switch (base.kind()) {
    case NodeKind::NoneType:
      return KindClass::None;
    case NodeKind::Bool:
      return KindClass::Bool;
    case NodeKind::Int:
      return KindClass::Int;
    case NodeKind::Float:
      return KindClass::Float;
    case NodeKind::Str:
      return KindClass::Str;
    case NodeKind::Bytes:
      return KindClass::Bytes;
    case NodeKind::Sequence:
      return base.is_tuple() ? KindClass::Tuple : KindClass::List;
    case NodeKind::Set:
      return base.is_frozen() ? KindClass::FrozenSet : KindClass::Set;
    case NodeKind::Dict:
      return KindClass::Dict;
    default:
      return KindClass::Unknown;
  }
}

bool requires_nonempty(const Node& node) {
  for (const Node* current = &node; current->kind() == NodeKind::Refined; current = &current->base())
    for (const ir::Constraint& c : current->constraints())
      if (c.kind == ir::ConstraintKind::MinLen && c.value != 0) return true;
  return false;
}

bool literal_set(const Node& node, std::vector<ir::PoolIndex>& indices) {
  indices.clear();
  if (node.kind() == NodeKind::Literal) {
    indices.push_back(node.index());
    return true;
  }
  if (node.kind() != NodeKind::Union) return false;
  for (const Node& member : node.members()) {
    if (member.kind() != NodeKind::Literal) return false;
    if (!indices.empty() && member.index() <= indices.back()) return false;
    indices.push_back(member.index());
  }
  return true;
}

bool literal_list(const Node& node, std::vector<ir::PoolIndex>& indices) {
  indices.clear();
  if (node.kind() == NodeKind::Literal) {
    indices.push_back(node.index());
    return true;
  }
  if (node.kind() != NodeKind::Union) return false;
  for (const Node& member : node.members()) {
    if (member.kind() != NodeKind::Literal) return false;
    indices.push_back(member.index());
  }
  return true;
}

}  // namespace tarnwick::relation
