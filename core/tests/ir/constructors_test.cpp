// The normal-form constructors: join, meet, complement, records, mappings.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <span>

#include "builders.hpp"
#include "ir/order.hpp"

namespace tarnwick::ir {
namespace {
using namespace testing;

std::vector<NodeKind> kinds(const Node& node) {
  std::vector<NodeKind> result;
  for (const Node& m : node.members()) result.push_back(m.kind());
  return result;
}

TEST(Join, IdentitiesAndFlattening) {
  // The empty join is Nothing, the unit of union, and a join with one operand returns that operand
  // itself rather than a one-member Union.
  EXPECT_EQ(join({}, {}).kind(), NodeKind::Nothing);
  EXPECT_EQ(join({Int()}, {}).kind(), NodeKind::Int);
  // The repeated Str collapses to one member, and members are listed in the total order (Int
  // before Str) whatever order the operands came in.
  Node dedup = join({Str(), Int(), Str()}, {});
  ASSERT_EQ(dedup.kind(), NodeKind::Union);
  EXPECT_EQ(kinds(dedup), (std::vector<NodeKind>{NodeKind::Int, NodeKind::Str}));
  // A union operand is spliced into the outer join, so the result is one flat Union of three
  // scalars, not a Union that holds a Union.
  Node flat = join({Int(), join({Str(), Bytes()}, {})}, {});
  EXPECT_EQ(kinds(flat), (std::vector<NodeKind>{NodeKind::Int, NodeKind::Str, NodeKind::Bytes}));
  EXPECT_EQ(join({Node::nothing(), Node::nothing()}, {}).kind(), NodeKind::Nothing);
}

// However the members arrive (a few sorted unions spliced together, or many
// short runs), the join lists them in the total order without duplicates.
TEST(Join, MembersEndInTheTotalOrderWhateverRunsTheyArriveIn) {
  // The fixed seed 7 keeps every run the same; counts from 1 to 300 operands cover a few long
  // sorted runs as well as many short ones.
  std::mt19937 random(7);
  for (size_t operands : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(40), size_t(300)}) {
    std::vector<Node> parts;
    std::set<PoolIndex> expected;
    for (size_t i = 0; i < operands; ++i) {
      std::vector<Node> literals;
      // Each part holds 1 to 50 literals drawn from 400 pool indices, so duplicates within and
      // across parts are common; the std::set keeps the distinct indices in ascending order.
      for (size_t n = 1 + random() % 50; n > 0; --n) {
        PoolIndex index = random() % 400;
        literals.push_back(Node::literal(index));
        expected.insert(index);
      }
      parts.push_back(join(std::move(literals), {}));
    }
    Node joined = join(parts, {});
    std::vector<PoolIndex> listed;
    // When every literal drawn is the same, the join returns that literal itself rather than a
    // Union, so it is viewed as a one-element span.
    for (const Node& member : joined.kind() == NodeKind::Union ? joined.members() : std::span<const Node>(&joined, 1))
      listed.push_back(member.index());
    EXPECT_EQ(listed, std::vector<PoolIndex>(expected.begin(), expected.end())) << operands << " operands";
  }
}

TEST(Join, AnythingIsAbsorbingAndKeepsItsSpelling) {
  // Anything absorbs every other operand, and the result keeps the spelled_any flag of the operand
  // that was passed in.
  Node any = join({Int(), Node::anything(true), Str()}, {});
  EXPECT_EQ(any.kind(), NodeKind::Anything);
  EXPECT_TRUE(any.spelled_any());
}

TEST(Meet, IsTheDual) {
  // The empty meet is Anything, and its flag is false because no operand spelled it.
  Node empty = meet({}, {});
  EXPECT_EQ(empty.kind(), NodeKind::Anything);
  EXPECT_FALSE(empty.spelled_any());
  EXPECT_EQ(meet({Int(), Node::nothing(), Str()}, {}).kind(), NodeKind::Nothing);
  EXPECT_EQ(meet({Node::anything(), Int()}, {}).kind(), NodeKind::Int);
  Node disjoint = meet({Str(), Int()}, {});
  ASSERT_EQ(disjoint.kind(), NodeKind::Intersection);  // disjointness is not decided here
  EXPECT_EQ(kinds(disjoint), (std::vector<NodeKind>{NodeKind::Int, NodeKind::Str}));
}

TEST(ExcludedMiddle, FoldsOnlyPurePairs) {
  // A scalar and its complement fold: to Anything under join and to Nothing under meet.
  EXPECT_EQ(join({Int(), complement_node(Int())}, {}).kind(), NodeKind::Anything);
  EXPECT_EQ(meet({Int(), complement_node(Int())}, {}).kind(), NodeKind::Nothing);
  // Pairs over an instance, or over a Predicate refinement, stay a two-member Union; the pair over
  // a Regex refinement folds to Anything.
  Node cls = Node::instance(0);
  EXPECT_EQ(join({cls, complement_node(cls)}, {}).kind(), NodeKind::Union);
  Node predicate = refined(Int(), {bound(ConstraintKind::Predicate, 1)});
  EXPECT_EQ(join({predicate, complement_node(predicate)}, {}).kind(), NodeKind::Union);
  Node pattern = refined(Str(), {Constraint{ConstraintKind::Regex, 0, make_text("a+")}});
  EXPECT_EQ(join({pattern, complement_node(pattern)}, {}).kind(), NodeKind::Anything);
}

TEST(ExcludedMiddle, LooksThroughBackEdges) {
  // A back edge is looked through to definitions[0]: a pure list folds, a list of an instance does
  // not, and with no definitions the edge is left as it is.
  std::vector<Node> pure_defs{list_of(Node::back_edge(0))};
  Node edge = Node::back_edge(0);
  EXPECT_EQ(join({edge, complement_node(edge)}, pure_defs).kind(), NodeKind::Anything);
  std::vector<Node> class_defs{list_of(Node::instance(0))};
  EXPECT_EQ(join({edge, complement_node(edge)}, class_defs).kind(), NodeKind::Union);
  EXPECT_EQ(join({edge, complement_node(edge)}, {}).kind(), NodeKind::Union);  // dangling edge
}

TEST(Complement, DoubleNegationAndConstants) {
  EXPECT_EQ(complement_node(Node::anything()).kind(), NodeKind::Nothing);
  Node top = complement_node(Node::nothing());
  EXPECT_EQ(top.kind(), NodeKind::Anything);
  EXPECT_FALSE(top.spelled_any());
  Node x = list_of(Int());
  // Two complements cancel and give back a term structurally equal to the start.
  EXPECT_TRUE(structurally_equal(complement_node(complement_node(x)), x));
  Node u = join({Int(), Str()}, {});
  Node cu = complement_node(u);
  ASSERT_EQ(cu.kind(), NodeKind::Complement);  // no De Morgan
  EXPECT_EQ(cu.inner().kind(), NodeKind::Union);
}

TEST(Records, ClausesSortedAndDeduplicated) {
  // The two identical (Str, Int) clauses collapse to one, and the clauses are then sorted by key,
  // with Str before Bytes.
  Node record = make_record({}, {Clause{Str(), Int()}, Clause{Str(), Int()}, Clause{Bytes(), Int()}});
  ASSERT_EQ(record.clauses().size(), 2u);
  EXPECT_EQ(record.clauses()[0].key.kind(), NodeKind::Str);
  EXPECT_EQ(record.clauses()[1].key.kind(), NodeKind::Bytes);
  Node mapping = make_mapping(Str(), Int());
  EXPECT_TRUE(mapping.fields().empty());
  ASSERT_EQ(mapping.clauses().size(), 1u);
  Node open = make_record({}, {Clause{Node::anything(), Node::anything()}});
  Node open2 = make_record({field("a", Int())}, {Clause{Node::anything(), Node::anything()}});
  // Both records keep the single (anything, anything) clause in the same list object, compared by
  // payload, even though their fields differ.
  EXPECT_EQ(open.second_payload(), open2.second_payload());  // the shared open-clause list
}

TEST(Records, ObjectAttributesSortedByName) {
  // Attributes are sorted by name, so "x" comes first although it was given second, and it keeps
  // required = false.
  Node object = make_object({field("y", Int()), field("x", Str(), false)});
  ASSERT_EQ(object.attributes().size(), 2u);
  EXPECT_EQ(object.attributes()[0].name_view(), "x");
  EXPECT_FALSE(object.attributes()[0].required);
}

}  // namespace
}  // namespace tarnwick::ir
