// Descriptor operations that the stage's answers do not show directly: lazy
// complements, guard normalisation, sequence lengths.
#include <gtest/gtest.h>

#include "descr/budget.hpp"
#include "descr/build.hpp"
#include "descr/stage.hpp"
#include "terms.hpp"

namespace tarnwick::descr {
namespace {
using namespace testing;
using ir::ConstraintKind;

// Builds `node` with no definitions and the `Over` polarity. A failed build is recorded as a test
// failure and returns a default `Descriptor`, so the remaining expectations still run and report.
Descriptor described(const Node& node, Describer& describer) {
  std::optional<Descriptor> d = build_descriptor(node, describer, {}, Polarity::Over);
  EXPECT_TRUE(d.has_value());
  return d ? *d : Descriptor{};
}

TEST(Descriptor, DoubleComplementTogglesFlagsBack) {
  ScriptedDescriber d;
  // The budget scope stays open for the whole test, so every operation below runs inside it.
  OperationBudgetScope budget;
  // Two lines in one component stay lazy under complement.
  Descriptor wide = described(any_of({refined(Int(), {bound(ConstraintKind::Ge, d.int_constant(10))}), d.cls({}, KindClass::Int)}), d);
  // Complement leaves the lines of component 2 as they are and only sets its `complemented` flag,
  // which is what the next expectation checks.
  Descriptor once = complement(wide);
  EXPECT_TRUE(once.components[2].complemented);
  // A second complement clears the flag again, so the component compares equal to the original
  // one.
  EXPECT_TRUE(equal(complement(once).components[2], wide.components[2]));
  // A descriptor met with its own complement must come out empty.
  EXPECT_EQ(inhabited(*meet(wide, once)), Answer::Empty);
}

TEST(Descriptor, MeetKeepsOnlyTheMostDerivedRequiredClass) {
  ScriptedDescriber d;
  OperationBudgetScope budget;
  Node base = d.cls(), derived = d.cls({base});
  // `derived` lists `base` as its base, so its requirement implies `base`'s. The meet keeps a
  // single required class in a single guard.
  Descriptor both = *meet(described(base, d), described(derived, d));
  const Line& line = both.components[kOtherComponent].lines.at(0);
  ASSERT_EQ(line.guards.size(), 1u);
  ASSERT_EQ(line.guards[0].required.size(), 1u);
  // The expected id comes from describing `derived` again. This holds only if describing the same
  // node twice yields the same class id.
  EXPECT_EQ(line.guards[0].required[0].id, described(derived, d).components[kOtherComponent].lines[0].guards[0].required[0].id);
}

TEST(Descriptor, SequenceLengthsThroughTheStage) {
  ScriptedDescriber d;
  auto min_len = [](uint64_t n) { return length(ConstraintKind::MinLen, n); };
  auto max_len = [](uint64_t n) { return length(ConstraintKind::MaxLen, n); };
  // `Undecided` rows mark cases the stage cannot describe: a length on a set, or a `MaxLen` past
  // the position cap. They also mark a proof the stage cannot make: an empty literal cannot cover
  // every empty str, because a str subclass may hold "".
  struct Row { const char* what; Node sub, sup; StageAnswer expected; } rows[] = {
      {"non-empty lists are lists", refined(list_of(Int()), {min_len(1)}), list_of(Int()), StageAnswer::Subset},
      {"the empty list is no non-empty list", list_of(Int()), refined(list_of(Int()), {min_len(1)}), StageAnswer::NotSubset},
      {"pairs have at most two items", tuple_of({Int(), Int()}), refined(tuple_with_tail({}, Int()), {max_len(2)}), StageAnswer::Subset},
      {"triples do not", tuple_of({Int(), Int(), Int()}), refined(tuple_with_tail({}, Int()), {max_len(2)}), StageAnswer::NotSubset},
      {"length bounds on str and list at once", refined(any_of({Str(), list_of(Int())}), {max_len(0)}),
       any_of({refined(Str(), {pattern("")}), list_of(Node::nothing())}), StageAnswer::Subset},
      // A str subclass may hold "" and is no member of the literal.
      {"the empty literal does not cover every empty str", refined(Str(), {max_len(0)}), d.literal_str(""), StageAnswer::Undecided},
      {"a length on a set fails", refined(set_of(Int()), {min_len(1)}), Any(), StageAnswer::Undecided},
      {"MaxLen past the position cap fails", refined(list_of(Int()), {max_len(5000)}), Any(), StageAnswer::Undecided},
  };
  // `what` labels the failing row, because all rows share one loop.
  for (const Row& row : rows) EXPECT_EQ(descriptor_stage(row.sub, row.sup, d, {}), row.expected) << row.what;
}

}  // namespace
}  // namespace tarnwick::descr
