// Describing a union's alternatives.
#include "check/walk/alternatives.hpp"

#include "check/walk/schema_texts.hpp"
#include "errors/expected.hpp"
#include "errors/text.hpp"
#include "ir/describe.hpp"

namespace tarnwick::check {
namespace {

using ir::Node;
using ir::NodeKind;

// This caps how many back edges one chain of descriptions expands. A definition that reaches
// itself through a union then ends in its own description instead of recursing forever.
constexpr int kMaxBackEdgesFollowed = 4;

// The single Instance member of an intersection that pairs a class with one
// structural shape (a Sequence or an Object), or null.
const Node* shaped_instance(const Node& intersection) {
  const Node* instance = nullptr;
  int instances = 0;
  int shapes = 0;
  for (const Node& member : intersection.members()) {
    if (member.kind() == NodeKind::Instance) {
      instance = &member;
      ++instances;
    } else if (member.kind() == NodeKind::Sequence || member.kind() == NodeKind::Object) {
      ++shapes;
    }
  }
  // The rule is exactly one Instance and exactly one Sequence or Object; other members are not
  // counted. {Instance, Object, Str} gives the instance, while {Instance, Instance, Object} gives
  // null.
  return instances == 1 && shapes == 1 ? instance : nullptr;
}

std::string instance_text(WalkContext& context, const Node& instance) {
  // A null pool entry is described by the unrepresentable placeholder instead of a class name.
  PyObject* cls = context.pool.at(instance.index());
  return cls ? class_text(context, cls) : std::string(errors::kUnrepresentable);
}

class Describer {
 public:
  explicit Describer(WalkContext& context) : context_(context) {}

  // Appends the alternatives of `node`; false once the list is full.
  bool add(const Node& node, int back_edges_followed) {
    // Once the list reports alternatives left out, every later call stops at once. The false
    // return passes up through nested unions, which ends the whole walk.
    if (alternatives_.left_out()) return false;
    switch (node.kind()) {
      case NodeKind::Literal: {
        PyObject* constant = context_.pool.at(node.index());
        return push(errors::expected::literal(constant ? constant_text(context_, constant)
                                                       : std::string(errors::kUnrepresentable)));
      }
      case NodeKind::Union:
        for (const Node& member : node.members())
          if (!add(member, back_edges_followed)) return false;
        return true;
      case NodeKind::Intersection:
        if (const Node* instance = shaped_instance(node)) return push(instance_text(context_, *instance));
        return push(std::string(ir::describe(node)));
      case NodeKind::Complement:
        return push(errors::expected::complement(ir::describe(node.inner())));
      case NodeKind::Instance:
        return push(instance_text(context_, node));
      case NodeKind::BackEdge:
        // The index is checked against the definitions, so a back edge that is out of range is
        // described instead of followed. The count is passed by value, so it grows only along one
        // chain, and sibling branches each get the full allowance.
        if (back_edges_followed < kMaxBackEdgesFollowed && node.index() < context_.definitions.size())
          return add(context_.definitions[node.index()], back_edges_followed + 1);
        return push(std::string(ir::describe(node)));
      default:
        return push(std::string(ir::describe(node)));  // a Refined node describes its base
    }
  }

  std::string text() const { return alternatives_.text(); }

 private:
  bool push(std::string description) {
    alternatives_.add(std::move(description));
    // The return value is `add`'s signal to go on: it is false as soon as the list stops taking
    // entries.
    return !alternatives_.left_out();
  }

  WalkContext& context_;
  errors::expected::UnionAlternatives alternatives_;
};

}  // namespace

std::string union_alternatives(WalkContext& context, const Node& union_node) {
  Describer describer(context);
  // The false from a full list is ignored here, because a full list still yields its text.
  describer.add(union_node, 0);
  return describer.text();
}

}  // namespace tarnwick::check
