// Simplification and the negation it pushes inward.
#include "ir/simplify.hpp"

#include <algorithm>
#include <vector>

#include "ir/decide_join_meet.hpp"
#include "ir/order.hpp"

namespace tarnwick::ir {
namespace {

// Declared ahead because simplified_alternatives and simplified_refinement, defined above it,
// recurse through it.
Node simplified(const Node& node);

// Collects members for a join (`kind` Union) or a meet (Intersection):
// `absorbing` decides the whole, the identity is skipped, nested members of
// the same kind are spliced in. Returns the absorbing node when met.
std::optional<Node> collect(NodeKind kind, Node member, std::vector<Node>& out) {
  NodeKind absorbing = kind == NodeKind::Union ? NodeKind::Anything : NodeKind::Nothing;
  NodeKind identity = kind == NodeKind::Union ? NodeKind::Nothing : NodeKind::Anything;
  if (member.kind() == absorbing) return member;
  if (member.kind() == identity) return std::nullopt;
  // Only one level is spliced, and the spliced members are pushed as they are, without the
  // absorbing or identity checks.
  if (member.kind() == kind) {
    for (const Node& m : member.members()) out.push_back(m);
  } else {
    out.push_back(std::move(member));
  }
  return std::nullopt;
}

// Sends the collected members to decide_join for a union and to decide_meet otherwise.
Node decided(NodeKind kind, std::vector<Node> members) {
  return kind == NodeKind::Union ? decide_join(std::move(members)) : decide_meet(std::move(members));
}

// Pushes a complement one level inward: Anything and Nothing swap, a double complement cancels,
// and a union or intersection becomes its dual over negated members, so ¬(A ∪ B) collects ¬A and
// ¬B into an intersection.
Node negated(const Node& node) {
  switch (node.kind()) {
    case NodeKind::Anything:
      return Node::nothing();
    case NodeKind::Nothing:
      return Node::anything();
    case NodeKind::Complement:
      return node.inner();
    case NodeKind::Union:
    case NodeKind::Intersection: {
      NodeKind dual = node.kind() == NodeKind::Union ? NodeKind::Intersection : NodeKind::Union;
      std::vector<Node> members;
      for (const Node& member : node.members())
        if (auto whole = collect(dual, negated(member), members)) return *whole;
      return decided(dual, std::move(members));
    }
    default:
      // Every other kind is a leaf for negation and is wrapped in a complement as it stands.
      return Node::complement(intern_node(node));
  }
}

// Members are simplified one at a time in order, so Intersection{A, Nothing, B} returns Nothing
// without simplifying B.
Node simplified_alternatives(const Node& node) {
  std::vector<Node> members;
  for (const Node& member : node.members())
    if (auto whole = collect(node.kind(), simplified(member), members)) return *whole;
  return decided(node.kind(), std::move(members));
}

Node simplified_refinement(const Node& node) {
  std::vector<Constraint> constraints(node.constraints().begin(), node.constraints().end());
  Node base = simplified(node.base());
  // Each inner refinement's constraints are inserted in front, so the list runs from the innermost
  // refinement outward before sorting, and the loop ends at the first base that is not a
  // refinement.
  while (base.kind() == NodeKind::Refined) {
    constraints.insert(constraints.begin(), base.constraints().begin(), base.constraints().end());
    Node inner = base.base();
    base = std::move(inner);
  }
  std::stable_sort(constraints.begin(), constraints.end(),
                   [](const Constraint& a, const Constraint& b) { return compare_constraint(a, b) < 0; });
  // std::unique drops only adjacent equals, which is why it must follow the sort that brings equal
  // constraints together.
  constraints.erase(std::unique(constraints.begin(), constraints.end(),
                                [](const Constraint& a, const Constraint& b) { return compare_constraint(a, b) == 0; }),
                    constraints.end());
  // A chain whose lists were all empty collapses to its base.
  if (constraints.empty()) return base;
  return Node::refined(intern_node(std::move(base)), make_constraint_list(std::move(constraints)));
}

Node simplified(const Node& node) {
  switch (node.kind()) {
    case NodeKind::Complement:
      // The inner node is simplified first, so negated works on a term already in normal form.
      return negated(simplified(node.inner()));
    case NodeKind::Union:
    case NodeKind::Intersection:
      return simplified_alternatives(node);
    case NodeKind::Refined:
      return simplified_refinement(node);
    default: {
      // The lambda answers nullopt for a child that came back structurally equal, and a nullopt
      // from rewrite_children returns the original node.
      Rewritten rebuilt = rewrite_children(node, [](const Node& child) -> Rewritten {
        Node result = simplified(child);
        if (structurally_equal(result, child)) return std::nullopt;
        return result;
      });
      return rebuilt ? std::move(*rebuilt) : node;
    }
  }
}

}  // namespace

Rewritten simplify_node(const Node& node) {
  Node result = simplified(node);
  if (structurally_equal(result, node)) return std::nullopt;
  return result;
}

}  // namespace tarnwick::ir
