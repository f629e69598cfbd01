// Fixpoints (substitution, contractivity, tie) and sealing (pruning,
// renumbering, the four bounds in order).
#include <gtest/gtest.h>

#include <variant>

#include "builders.hpp"
#include "ir/limits.hpp"
#include "ir/recursion.hpp"
#include "ir/seal.hpp"

namespace tarnwick::ir {
namespace {
using namespace testing;

// Seals with an empty pool and returns the SealError message, or an empty string when a Schema
// results; the tests compare the whole text, or use rfind(prefix, 0) == 0 as a starts-with check.
std::string seal_error(std::vector<Node> definitions, Node root) {
  auto result = seal(ConstantPool(), std::move(definitions), std::move(root));
  if (auto* error = std::get_if<SealError>(&result)) return error->message;
  return "";
}

TEST(Tie, GuardedSelfReferenceIsAccepted) {
  PlaceholderId id = draw_placeholder_id();
  std::vector<Node> definitions;
  // A placeholder under a list constructor is guarded; tie appends the body as definitions[0] and
  // returns a back edge to index 0, and inside the stored body the placeholder has become that
  // back edge.
  auto edge = tie(definitions, id, list_of(Node::placeholder(id)));
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->kind(), NodeKind::BackEdge);
  EXPECT_EQ(edge->index(), 0u);
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(definitions[0].tail()->kind(), NodeKind::BackEdge);
}

TEST(Tie, UnguardedReferencesAreRefused) {
  PlaceholderId id = draw_placeholder_id();
  Node p = Node::placeholder(id);
  // In each refused body the placeholder is reached without passing through a constructor such as
  // a list: bare, in a union, under a complement, in an intersection, or as a refined base.
  std::vector<Node> refused_bodies{p, union_of({Int(), p}), complement_node(p),
                                   meet({p, list_of(Int())}, {}),
                                   refined(p, {bound(ConstraintKind::MinLen, 1)})};
  for (const Node& body : refused_bodies) {
    std::vector<Node> definitions;
    EXPECT_FALSE(tie(definitions, id, body));
    // A refused tie leaves the definitions vector untouched.
    EXPECT_TRUE(definitions.empty());
  }
  std::vector<Node> definitions;
  EXPECT_TRUE(tie(definitions, id, union_of({Int(), list_of(p)})));
  EXPECT_TRUE(tie(definitions, draw_placeholder_id(), Int()));  // no self-reference at all
}

TEST(Tie, ReferenceThroughAnotherDefinitionCounts) {
  PlaceholderId outer = draw_placeholder_id();
  // definitions[0] = int | <outer>, the body reaches it unguarded
  std::vector<Node> definitions{union_of({Int(), Node::placeholder(outer)})};
  // The new body is only back_edge(0), and definitions[0] reaches the placeholder unguarded
  // through its union, so the cycle is unguarded and tie refuses it.
  EXPECT_FALSE(tie(definitions, outer, Node::back_edge(0)));
  std::vector<Node> guarded{list_of(union_of({Int(), Node::placeholder(outer)}))};
  auto edge = tie(guarded, outer, Node::back_edge(0));
  ASSERT_TRUE(edge);
  // The accepted body becomes definitions[1], and the placeholder inside definitions[0] is
  // replaced by back_edge(1).
  EXPECT_EQ(guarded[0].tail()->members()[1].index(), 1u);  // substituted into the old definition
}

TEST(Seal, PrunesUnreachableDefinitionsAndRenumbers) {
  // From root back_edge(1) only definitions[1] is reachable, so sealing keeps one definition,
  // renumbers it to 0, and rewrites both the root and its own self-edge to 0.
  std::vector<Node> definitions{list_of(Node::back_edge(0)), list_of(Node::back_edge(1))};
  auto result = seal(ConstantPool(), definitions, Node::back_edge(1));
  auto* schema = std::get_if<Schema>(&result);
  ASSERT_TRUE(schema);
  ASSERT_EQ(schema->definitions.size(), 1u);
  EXPECT_EQ(schema->root.index(), 0u);
  EXPECT_EQ(schema->definitions[0].tail()->index(), 0u);
  auto none = seal(ConstantPool(), definitions, Node::anything());
  EXPECT_TRUE(std::get<Schema>(none).definitions.empty());
}

// Int plus depth − 1 list layers, so the leaf counts as one level: nested_lists(128) has depth
// 128.
Node nested_lists(int depth) {
  Node node = Int();
  for (int i = 1; i < depth; ++i) node = list_of(node);
  return node;
}

TEST(Seal, DepthBoundIsInclusive) {
  EXPECT_EQ(seal_error({}, nested_lists(128)), "");
  EXPECT_EQ(seal_error({}, nested_lists(129)),
            "schema nesting is too deep: this validator reaches 129 levels of nesting, past the "
            "limit of 128. A validator this deep comes from building in an unbounded loop; checking "
            "it would risk a native stack overflow. Express structural recursion with "
            "recursive(...) instead of nesting schemas.");
}

TEST(Seal, DefinitionsBound) {
  // Each definition is a list that names itself, and the root's union reaches all of them, so no
  // definition is pruned before the count is checked.
  for (size_t count : {128u, 129u}) {
    std::vector<Node> definitions, edges;
    for (size_t i = 0; i < count; ++i) {
      definitions.push_back(list_of(Node::back_edge(i)));
      edges.push_back(Node::back_edge(i));
    }
    std::string error = seal_error(definitions, union_of(edges));
    if (count == 128) EXPECT_EQ(error, "");
    else EXPECT_EQ(error.rfind("schema holds too many recursive definitions: this validator has 129 of them", 0), 0u) << error;
  }
}

TEST(Seal, NodeCountCountsOccurrencesAndConstraints) {
  EXPECT_EQ(measure(refined(Int(), {bound(ConstraintKind::Ge, 0), bound(ConstraintKind::Le, 1),
                                    bound(ConstraintKind::MinLen, 2)})).nodes,
            5u);  // the refined node counts 4, its base 1
  // A shared subterm counts once per occurrence: doubling is visible.
  Node v = Int();
  // Each step sets v to v | list(v), and the union splices v's members, so the count follows 2n +
  // 1: 4, 9, 19… It first passes 100000 at step 16 (163839), well inside 40 steps.
  int steps = 0;
  std::string error;
  while (error.empty() && steps < 40) {
    v = union_of({v, list_of(v)});
    error = seal_error({}, v);
    ++steps;
  }
  EXPECT_EQ(error.rfind("schema is too large: this validator spans ", 0), 0u) << error;
  EXPECT_NE(error.find("past the limit of 100000."), std::string::npos);
}

TEST(Seal, SharedSubtermsAreMeasuredOncePerDistinctList) {
  // Each step doubles the occurrences (5 * 2^(k-1) - 1 after k steps) but
  // adds two distinct nodes; the bottom names definitions[0].
  Node v = Node::back_edge(0);
  for (int k = 1; k <= 60; ++k) v = union_of({v, list_of(v)});
  // 5·2^59 − 1 still fits in uint64_t; each step adds one union level and one list level over the
  // bottom edge, giving 2·60 + 1.
  EXPECT_EQ(measure(v).nodes, 5 * (uint64_t(1) << 59) - 1);
  EXPECT_EQ(measure(v).depth, 2 * 60u + 1);
  // definitions[1] is unreachable, yet the refusal comes before any renumbering.
  std::string error = seal_error({list_of(Int()), Int()}, v);
  // The reported size is the root's count plus 2, which matches the two nodes of definitions[0], a
  // list of int.
  EXPECT_EQ(error.rfind("schema is too large: this validator spans " +
                            std::to_string(5 * (uint64_t(1) << 59) - 1 + 2) + " nodes",
                        0),
            0u)
      << error;
}

TEST(Seal, PlaceholdersMustBeActive) {
  PlaceholderId id = draw_placeholder_id();
  Node body = list_of(Node::placeholder(id));
  EXPECT_EQ(seal_error({}, body).rfind("schema holds an unresolved recursive placeholder", 0), 0u);
  // Sealing accepts a placeholder only while its id is on the active stack; pop_active removes it
  // again.
  push_active(id);
  EXPECT_EQ(seal_error({}, body), "");
  pop_active();
  EXPECT_FALSE(is_active(id));
}

TEST(Seal, DepthIsCheckedBeforePlaceholders) {
  // The root holds both a 130-level nesting and an unresolved placeholder; the depth error is
  // reported, because depth is checked first.
  Node deep = nested_lists(130);
  Node both = list_of(union_of({deep, Node::placeholder(draw_placeholder_id())}));
  EXPECT_EQ(seal_error({}, both).rfind("schema nesting is too deep", 0), 0u);
}

}  // namespace
}  // namespace tarnwick::ir
