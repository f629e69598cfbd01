// Picking members: the readable member of each leaf domain, and members of
// descriptor differences built from terms (containers from their atoms).
// Every pick is checked to lie in the set it was picked from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "descr/budget.hpp"
#include "descr/build.hpp"
#include "descr/text/text_sources.hpp"
#include "descr/witness/descriptor_picks.hpp"
#include "descr/witness/leaf_picks.hpp"
#include "terms.hpp"

namespace tarnwick::descr {
namespace {

using testing::ScriptedDescriber;

// Every case expects the member nearest zero: 0 for the universe, and the bound itself for a
// half-line.
TEST(IntPicks, NearestZeroInsideEveryShape) {
  EXPECT_EQ(*pick_int(IntSet::universe()), 0);
  EXPECT_EQ(*pick_int(IntSet::range(5, std::nullopt)), 5);
  EXPECT_EQ(*pick_int(IntSet::range(std::nullopt, -7)), -7);
  EXPECT_EQ(*pick_int(IntSet::range(-3, 3).complement()), 4);  // positive on a tie
  // The bound at 6 excludes 0, so 7 is the nearest multiple left.
  IntSet multiples_of_7_above_5 = *meet(*IntSet::multiples_of(7), IntSet::range(6, std::nullopt));
  EXPECT_EQ(*pick_int(multiples_of_7_above_5), 7);
  // With everything at or below -1, the nearest multiple of 3 to zero is -3.
  IntSet negative_multiples_of_3 = *meet(*IntSet::multiples_of(3), IntSet::range(std::nullopt, -1));
  EXPECT_EQ(*pick_int(negative_multiples_of_3), -3);
  EXPECT_FALSE(pick_int(IntSet::empty()));
  // 2^100 is beyond int64, so the pick has to be carried in Int128 to equal the bound.
  const Int128 huge = Int128(1) << 100;
  EXPECT_EQ(*pick_int(IntSet::range(huge, std::nullopt)), huge);
}

// Half-lines are expected to give the whole number nearest zero inside them, even when the bound
// itself is a member: Ge 2.5 gives 3.0, not 2.5.
TEST(FloatPicks, ReadableValuesInsideTheInterval) {
  EXPECT_EQ(*pick_float(FloatSet::universe()), 0.0);
  EXPECT_EQ(*pick_float(FloatSet::bound(BoundKind::Gt, 0.5)), 1.0);
  EXPECT_EQ(*pick_float(FloatSet::bound(BoundKind::Ge, 2.5)), 3.0);
  EXPECT_EQ(*pick_float(FloatSet::bound(BoundKind::Lt, -0.5)), -1.0);
  // No whole number lies strictly inside (0, 1), so only membership is checked, not an exact
  // value.
  FloatSet open_unit = meet(FloatSet::bound(BoundKind::Gt, 0.0), FloatSet::bound(BoundKind::Lt, 1.0));
  double inside = *pick_float(open_unit);
  EXPECT_TRUE(inside > 0.0 && inside < 1.0) << inside;
  FloatSet tiny = meet(FloatSet::bound(BoundKind::Gt, 0.0), FloatSet::bound(BoundKind::Lt, 1e-300));
  double small = *pick_float(tiny);
  EXPECT_TRUE(small > 0.0 && small < 1e-300) << small;
  // The only value this set is expected to offer is NaN.
  EXPECT_TRUE(std::isnan(*pick_float(FloatSet{{}, IntSet::empty(), true})));
  // The fractional doubles: a readable candidate that is integral is passed over.
  const FloatSet fractional = FloatSet::integral().complement();
  // 2.0 is integral and so lies outside the set, and the next readable candidate, 2.5, is taken.
  EXPECT_EQ(*pick_float(meet(fractional, FloatSet::bound(BoundKind::Ge, 2.0))), 2.5);
  EXPECT_EQ(*pick_float(meet(FloatSet::integral(), FloatSet::bound(BoundKind::Gt, 0.5))), 1.0);
  EXPECT_FALSE(pick_float(FloatSet::empty()));
}

// Letters are preferred over digits: [0-9a-z]{3} gives "aaa" rather than "000". Where only digits
// fit, as in v0.0, the smallest digit is used.
TEST(WordPicks, ShortestAcceptedWordPreferringLetters) {
  auto pattern = [](std::string_view p) { return *pattern_automaton(p, TextKind::Str); };
  EXPECT_EQ(*pick_word(*text_universe(TextKind::Str)), "");
  EXPECT_EQ(*pick_word(*pattern("[0-9a-z]{3}")), "aaa");
  EXPECT_EQ(*pick_word(*pattern("v[0-9]+\\.[0-9]+")), "v0.0");
  // Words of one or more letters, minus those of two or more, leave only single letters, and "a"
  // is the first.
  TextRef difference = *meet(pattern("[a-z]+"), complement(pattern("[a-z]{2,}")));
  EXPECT_EQ(*pick_word(*difference), "a");
  std::string accented = *pick_word(*pattern("é+"));
  EXPECT_EQ(accented, "\xC3\xA9");
  // The meet of "a" and "b" accepts nothing, so pick_word returns nothing.
  EXPECT_FALSE(pick_word(*meet(pattern("a"), pattern("b")).value()));
}

// Builds the subset with Polarity::Over and the superset with Polarity::Under, then picks up to 4
// members of sub meet complement(sup), the values in sub that lie outside sup.
struct Difference {
  ScriptedDescriber describer;
  std::vector<Sample> members(const ir::Node& sub, const ir::Node& sup) {
    std::optional<Descriptor> left = build_descriptor(sub, describer, {}, Polarity::Over);
    std::optional<Descriptor> right = build_descriptor(sup, describer, {}, Polarity::Under);
    EXPECT_TRUE(left && right);
    // The scope lives until return, so it covers both the meet and pick_members.
    OperationBudgetScope budget;
    std::optional<Descriptor> d = meet(*left, complement(*right));
    EXPECT_TRUE(d);
    return pick_members(*d, 4);
  }
};

TEST(DescriptorPicks, ContainersAreBuiltFromTheirAtoms) {
  using ir::Node;
  using ir::NodeKind;
  Difference d;
  const Node list_of_int = testing::list_of(Node::scalar(NodeKind::Int));
  const Node list_of_bool = testing::list_of(Node::scalar(NodeKind::Bool));
  // A list of ints that is not a list of bools needs only one item that is not a bool, so the
  // expected sample is a one-item list holding an int.
  std::vector<Sample> lists = d.members(list_of_int, list_of_bool);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].kind, Sample::Kind::List);
  ASSERT_EQ(lists[0].items.size(), 1u);  // the shortest list that shows it
  EXPECT_EQ(lists[0].items[0].kind, Sample::Kind::Int);

  // Anything minus int must skip int in every sample, and str is expected first.
  std::vector<Sample> kinds = d.members(Node::anything(), Node::scalar(NodeKind::Int));
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds[0].kind, Sample::Kind::Str);  // the next readable kind after int
  for (const Sample& s : kinds) EXPECT_NE(s.kind, Sample::Kind::Int);
}

}  // namespace
}  // namespace tarnwick::descr
