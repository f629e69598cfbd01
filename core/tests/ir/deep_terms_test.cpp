// Terms at the size bounds, run on a thread with a 256 KiB stack: every walk
// over a term (tie, substitution, sealing, renumbering, relocation, equality,
// order, release) must finish there for any term the bounds admit.
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "builders.hpp"
#include "ir/limits.hpp"
#include "ir/order.hpp"
#include "ir/recursion.hpp"
#include "ir/relocate.hpp"
#include "ir/seal.hpp"
#include "small_stack.hpp"

namespace tarnwick::ir {
namespace {
using namespace testing;

using tarnwick::test_support::on_small_stack;

// `layers` levels of complement(intersection(int, node)) around `node`.
Node wrapped(Node node, int layers) {
  for (int i = 0; i < layers; ++i) node = complement_node(meet({Int(), std::move(node)}, {}));
  return node;
}

// A 128-level tree that passes through every composite kind in turn.
Node deepest_tree(const Node& leaf) {
  Node node = leaf;
  for (uint64_t level = 1; level < MAX_SCHEMA_DEPTH; ++level) {
    switch (level % 8) {
      case 0: node = list_of(std::move(node)); break;
      case 1: node = tuple_of({Str(), std::move(node)}); break;
      case 2: node = Node::set(true, intern_node(std::move(node))); break;
      case 3: node = make_record({field("a", std::move(node))}, {}); break;
      case 4: node = make_mapping(Str(), std::move(node)); break;
      case 5: node = make_object({field("b", std::move(node), false)}); break;
      case 6: node = refined(std::move(node), {bound(ConstraintKind::Ge, 0)}); break;
      default: node = union_of({Node::literal(1), std::move(node)}); break;
    }
  }
  return node;
}

TEST(DeepTerms, ChainedDefinitionsTieOnASmallStack) {
  on_small_stack([] {
    std::vector<Node> definitions;
    Node previous = Int();
    for (int k = 0; k < 127; ++k) {
      PlaceholderId id = draw_placeholder_id();
      std::optional<Node> edge = tie(definitions, id, wrapped(previous, 62));
      ASSERT_TRUE(edge);
      previous = std::move(*edge);
    }
    // The last body names its own definition only through all the others.
    PlaceholderId id = draw_placeholder_id();
    Node cyclic = union_of({previous, Node::placeholder(id)});
    EXPECT_FALSE(tie(definitions, id, wrapped(cyclic, 62)));
    EXPECT_TRUE(std::holds_alternative<Schema>(seal(ConstantPool(), definitions, previous)));
  });
}

TEST(DeepTerms, DefinitionsReachedAlongManyPathsAreExploredOnce) {
  // Each definition names the one before twice, so the paths from the last
  // to the first double with each definition: 2^100 paths, 100 definitions.
  std::vector<Node> definitions;
  Node previous = Int();
  for (int k = 0; k < 100; ++k) {
    Node body = union_of({complement_node(previous), meet({Str(), previous}, {})});
    previous = *tie(definitions, draw_placeholder_id(), std::move(body));
  }
  EXPECT_TRUE(is_contractive(previous, definitions.size(), definitions));
  EXPECT_FALSE(is_contractive(previous, 0, definitions));  // definitions[0] is reached unguarded
}

TEST(DeepTerms, DeepestTreeSurvivesEveryWalkOnASmallStack) {
  on_small_stack([] {
    PlaceholderId id = draw_placeholder_id();
    Node tree = deepest_tree(Node::placeholder(id));
    EXPECT_EQ(measure(tree).depth, MAX_SCHEMA_DEPTH);
    EXPECT_TRUE(structurally_equal(tree, deepest_tree(Node::placeholder(id))));
    EXPECT_EQ(compare(tree, deepest_tree(Node::placeholder(id))), 0);
    EXPECT_LT(compare(tree, deepest_tree(Node::placeholder(id + 1))), 0);

    std::vector<Node> definitions{list_of(Int())};  // unreachable: sealing renumbers
    std::optional<Node> edge = tie(definitions, id, tree);
    ASSERT_TRUE(edge);
    auto sealed = seal(ConstantPool(), definitions, *edge);
    Schema* schema = std::get_if<Schema>(&sealed);
    ASSERT_TRUE(schema);
    ASSERT_EQ(schema->definitions.size(), 1u);
    EXPECT_EQ(measure(schema->definitions[0]).depth, MAX_SCHEMA_DEPTH);

    std::vector<PoolIndex> pool_map{7, 3};
    Node moved = relocated(schema->definitions[0], pool_map, 5);
    EXPECT_FALSE(structurally_equal(moved, schema->definitions[0]));
    EXPECT_TRUE(structurally_equal(relocated(deepest_tree(Node::back_edge(0)), pool_map, 5),
                                   relocated(deepest_tree(Node::back_edge(0)), pool_map, 5)));
  });
}

}  // namespace
}  // namespace tarnwick::ir
