// Emptiness with a scripted Oracle: proved empty, proved inhabited, or
// neither (then `is_empty` answers false).
#include <gtest/gtest.h>

#include <functional>

#include "relation/emptiness.hpp"
#include "terms.hpp"

namespace tarnwick::relation::testing {
namespace {

// `node` receives the World so that it can add constants to the oracle or install definitions
// before it builds the term it returns. An expected Undecided means neither proof succeeds.
struct Case {
  const char* name;
  std::function<Node(World&)> node;
  Relation expected;  // Subset: empty, NotSubset: inhabited
};

class EmptinessTable : public ::testing::TestWithParam<Case> {};

// Checks emptiness_of directly with a fresh QueryState, then World::empty. World::empty must
// answer true only for Subset, so Undecided and NotSubset both map to false.
TEST_P(EmptinessTable, Decides) {
  World world;
  Node node = GetParam().node(world);
  QueryState state;
  RelationContext context{&world.oracle, world.definitions, &state};
  EXPECT_EQ(emptiness_of(node, context), GetParam().expected) << GetParam().name;
  EXPECT_EQ(world.empty(node), GetParam().expected == Relation::Subset) << GetParam().name;
}

// Builds an int refined by two bounds whose constants are scripted integers. Example: Gt 1 and Lt
// 2 give no_integer_between least = floor(1) + 1 = 2 and greatest = ceil(2) - 1 = 1; since 2 > 1,
// the type is empty.
Node int_between(World& w, ConstraintKind low, double lo, ConstraintKind high, double hi) {
  return refined(Int(), {bound(low, w.oracle.integer(lo)), bound(high, w.oracle.integer(hi))});
}

const Case kCases[] = {
    {"int and str", [](World&) { return both({Int(), Str()}); }, Relation::Subset},
    {"no integer between 1 and 2",
     [](World& w) { return int_between(w, ConstraintKind::Gt, 1, ConstraintKind::Lt, 2); }, Relation::Subset},
    {"floats between 1 and 2",
     [](World& w) {
       // The bounds are scripted reals on a float, and the table expects neither proof to succeed,
       // so World::empty answers false here.
       return refined(Float(), {bound(ConstraintKind::Gt, w.oracle.real(1)), bound(ConstraintKind::Lt, w.oracle.real(2))});
     },
     Relation::Undecided},
    {"exactly five", [](World& w) { return int_between(w, ConstraintKind::Ge, 5, ConstraintKind::Le, 5); },
     Relation::NotSubset},
    {"above five and at most five",
     [](World& w) { return int_between(w, ConstraintKind::Gt, 5, ConstraintKind::Le, 5); }, Relation::Subset},
    {"required nothing", [](World&) { return record({field("a", None())}); }, Relation::Subset},
    {"optional nothing", [](World&) { return record({field("a", None(), false)}); }, Relation::NotSubset},
    {"tuple with a nothing", [](World&) { return tuple_of({Int(), None()}); }, Relation::Subset},
    {"list of nothing", [](World&) { return list_of(None()); }, Relation::NotSubset},
    {"three distinct bools", [](World&) { return refined(set_of(Bool()), {bound(ConstraintKind::MinLen, 3)}); },
     Relation::Subset},
    {"two of two literals",
     [](World& w) {
       // Two integer literals with a minimum length of 2 are expected to stay Undecided rather
       // than inhabited.
       return refined(set_of(union_of({lit(w.oracle.integer(1)), lit(w.oracle.integer(2))})),
                      {bound(ConstraintKind::MinLen, 2)});
     },
     Relation::Undecided},
    {"pair without base case",
     [](World& w) {
       // Definition 0 is a pair whose second element is definition 0 again, with no base case, so
       // no finite value fits and the type is empty.
       w.definitions = {tuple_of({Int(), edge(0)})};
       return edge(0);
     },
     Relation::Subset},
    {"pair with base case",
     [](World& w) {
       // The Int alternative gives the recursion a base case, so the definition is inhabited.
       w.definitions = {union_of({Int(), tuple_of({Int(), edge(0)})})};
       return edge(0);
     },
     Relation::NotSubset},
    {"nan literal", [](World& w) { return lit(w.oracle.real(NAN)); }, Relation::Subset},
    {"complement of anything", [](World&) { return neg(Any()); }, Relation::Subset},
    {"complement of int", [](World&) { return neg(Int()); }, Relation::NotSubset},
    {"complement of every region",
     [](World&) { return neg(union_of({NoneT(), Bool(), Int(), Float(), Str(), Bytes(), list_of(Int()), neg(list_of(Int()))})); },
     Relation::Subset},
    {"disjoint records",
     [](World&) { return both({record({field("a", Int())}), record({field("a", Str())})}); }, Relation::Subset},
    {"closed record without a required name",
     [](World&) { return both({record({field("a", Int())}), record({field("b", Int(), false)})}); },
     Relation::Subset},
    {"class instance", [](World& w) { return inst(w.oracle.cls()); }, Relation::NotSubset},
    {"back edge out of range", [](World&) { return edge(7); }, Relation::Undecided},
};

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'; "int and str" becomes "int_and_str".
INSTANTIATE_TEST_SUITE_P(Relation, EmptinessTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
}  // namespace tarnwick::relation::testing
