// Region masks, kind classes and literal sets.
#include "relation/kinds.hpp"

#include <algorithm>
#include <functional>

namespace tarnwick::relation {

using ir::Node;
using ir::NodeKind;

// Each result is kEveryRegion with the class's own regions cleared. Example: Float clears bit 3
// and gives 0x77. Int clears bits 1 and 2 (0x79), so a bool is never placed outside int. Unknown
// rules nothing out. Other classes, such as List or Dict, exclude every scalar region (bits 0–5).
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
  // Literal, Instance and other kinds fall to Unknown, since only the node's shape is read.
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
  // Walks only the Refined chain. A MinLen of 0 does not count.
  for (const Node* current = &node; current->kind() == NodeKind::Refined; current = &current->base())
    for (const ir::Constraint& c : current->constraints())
      if (c.kind == ir::ConstraintKind::MinLen && c.value != 0) return true;
  return false;
}

bool literal_list(const Node& node, std::vector<ir::PoolIndex>& indices) {
  // Cleared first. On a false return, `indices` may still hold the literals read before the
  // failing member.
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

bool literal_set(const Node& node, std::vector<ir::PoolIndex>& indices) {
  return literal_list(node, indices) &&
         std::adjacent_find(indices.begin(), indices.end(), std::greater_equal<>()) == indices.end();
}

}  // namespace tarnwick::relation
