// The decision always ends: a spent budget answers Undecided, and terms
// deeper than a schema and its query operand together, or recursion that
// unfolds without end, finish on a 256 KiB thread stack.
#include <gtest/gtest.h>

#include <functional>

#include "relation/inclusion.hpp"
#include "small_stack.hpp"
#include "terms.hpp"

namespace tarnwick::relation::testing {
namespace {

using tarnwick::test_support::on_small_stack;

// complement(intersection(int, complement(intersection(int, ...)))), `depth` levels.
Node alternating(int depth, Node leaf) {
  Node node = std::move(leaf);
  for (int i = 0; i < depth; ++i)
    node = Node::complement(ir::intern_node(Node::intersection_of(ir::intern_node_list({Int(), node}))));
  return node;
}

TEST(Bounded, SpentBudgetIsUndecided) {
  World world;
  world.definitions = {union_of({Int(), list_of(edge(0))}), union_of({Int(), Float(), list_of(edge(1))})};
  for (uint32_t budget : {0u, 1u, 3u}) {
    QueryState state;
    state.budget = budget;
    RelationContext context{&world.oracle, world.definitions, &state};
    AssumptionStack assumptions;
    EXPECT_EQ(decide_inclusion(edge(0), edge(1), context, assumptions), Relation::Undecided) << budget;
  }
  EXPECT_EQ(world.inclusion(edge(0), edge(1)), Relation::Subset);
}

TEST(Bounded, DeepTermsOnASmallStack) {
  World world;
  Relation inclusion = Relation::Subset;
  bool empty = true;
  on_small_stack([&] {
    Node deep = alternating(300, Str());
    Node other = alternating(300, Bytes());
    inclusion = world.inclusion(deep, other);
    empty = world.empty(both({deep, list_of(other)}));
  });
  EXPECT_NE(inclusion, Relation::NotSubset);  // both sides alternate between anything and not-int
  EXPECT_FALSE(empty);
}

TEST(Bounded, MutualRecursionOnASmallStack) {
  World world;
  // Definitions that refer to each other in a ring, each a union with a
  // list of the next, against the same ring widened by floats.
  const int ring = 60;
  for (int widened = 0; widened < 2; ++widened)
    for (int i = 0; i < ring; ++i) {
      Node next = edge(widened * ring + (i + 1) % ring);
      std::vector<Node> members{Int(), list_of(next)};
      if (widened) members.push_back(Float());
      world.definitions.push_back(union_of(std::move(members)));
    }
  Relation forward = Relation::Undecided, backward = Relation::Undecided;
  on_small_stack([&] {
    forward = world.inclusion(edge(0), edge(ring));
    backward = world.inclusion(edge(ring), edge(0));
  });
  EXPECT_EQ(forward, Relation::Subset);
  EXPECT_EQ(backward, Relation::NotSubset);
}

}  // namespace
}  // namespace tarnwick::relation::testing
