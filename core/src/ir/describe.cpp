// Kind descriptions and error codes.
#include "ir/describe.hpp"

namespace tarnwick::ir {
namespace {

// Both strings are literals with static storage, so the views that `describe` and `error_code`
// return stay valid.
struct Words {
  std::string_view description;
  std::string_view code;
};

// Every Refined layer is stripped first, so a refined int answers "int" and "int_type". Each
// remaining kind then maps to one fixed pair.
Words words_of(const Node& node) noexcept {
  const Node* n = &node;
  while (n->kind() == NodeKind::Refined) n = &n->base();
  switch (n->kind()) {
    case NodeKind::Anything: return {"anything", "anything"};
    case NodeKind::Nothing: return {"nothing", "no_match"};
    case NodeKind::NoneType: return {"None", "none_type"};
    case NodeKind::Bool: return {"bool", "bool_type"};
    case NodeKind::Int: return {"int", "int_type"};
    case NodeKind::Float: return {"float", "float_type"};
    case NodeKind::Str: return {"str", "string_type"};
    case NodeKind::Bytes: return {"bytes", "bytes_type"};
    case NodeKind::Literal: return {"literal", "literal_error"};
    case NodeKind::Sequence:
      return n->is_tuple() ? Words{"tuple", "tuple_type"} : Words{"list", "list_type"};
    case NodeKind::Set:
      return n->is_frozen() ? Words{"frozenset", "frozen_set_type"} : Words{"set", "set_type"};
    case NodeKind::Dict: return {"dict", "dict_type"};
    case NodeKind::Union: return {"union", "union_error"};
    case NodeKind::Intersection: return {"intersection", "intersection_error"};
    case NodeKind::Complement: return {"complement", "unexpected_match"};
    case NodeKind::Instance: return {"instance", "instance_type"};
    case NodeKind::Object: return {"object", "object_type"};
    case NodeKind::Refined: break;  // unreachable: looked through above
    case NodeKind::BackEdge: return {"value", "recursion"};
    case NodeKind::Placeholder: return {"recursive value", "unresolved_recursion"};
  }
  // Reached only by a kind value that matches no case, and answers as a back edge does.
  return {"value", "recursion"};
}

}  // namespace

// Both look up the same pair, so a node's description and its code always come from the same case.
std::string_view describe(const Node& node) noexcept { return words_of(node).description; }
std::string_view error_code(const Node& node) noexcept { return words_of(node).code; }

}  // namespace tarnwick::ir
