// The structural inclusion decision with a scripted Oracle.
#include <gtest/gtest.h>

#include <functional>

#include "terms.hpp"

namespace tarnwick::relation::testing {
namespace {

// `sub` is called before `sup` on the same World, so constants the first builder adds get indices
// that the second builder can name directly, as in lit(0), inst(0) or predicate 1.
struct Case {
  const char* name;
  std::function<Node(World&)> sub;
  std::function<Node(World&)> sup;
  Relation expected;
};

class InclusionTable : public ::testing::TestWithParam<Case> {};

TEST_P(InclusionTable, Decides) {
  World world;
  const Case& c = GetParam();
  // The order matters: building `sub` first fixes the pool indices that `sup` refers to.
  Node sub = c.sub(world);
  Node sup = c.sup(world);
  EXPECT_EQ(world.inclusion(sub, sup), c.expected) << c.name;
}

// Trees: definition 0 is `int | list[tree]`, definition 1 `int | float | list[tree]`.
void define_trees(World& w) {
  // edge(i) names definitions[i]. Every leaf of tree 0 (int) is also a leaf of tree 1, so 0 fits
  // in 1, but a float leaf keeps 1 out of 0.
  w.definitions = {union_of({Int(), list_of(edge(0))}), union_of({Int(), Float(), list_of(edge(1))})};
}

// Trees whose leaves a union holds as bool beside "numbers but not bool" (JSON's
// booleans and numbers): definition 0 `int | F | list[tree]` (F: floats from
// -1e308 up), definition 1 `bool | ((int | F) meet not bool) | list[tree]`,
// definition 2 `str | int | list[tree]`.
void define_split_trees(World& w) {
  // The same `finite` node feeds definitions 0 and 1, so both unions cover the same float range.
  const Node finite = refined(Float(), {bound(ConstraintKind::Ge, w.oracle.real(-1e308))});
  // Definition 1 splits numbers into bool beside (int | F) meet not bool. Together these still
  // cover all of int | F, which is what the two Subset cases below rely on.
  w.definitions = {union_of({Int(), finite, list_of(edge(0))}),
                   union_of({Bool(), both({neg(Bool()), union_of({Int(), finite})}), list_of(edge(1))}),
                   union_of({Str(), Int(), list_of(edge(2))})};
}

const Case kCases[] = {
    {"bool in int", [](World&) { return Bool(); }, [](World&) { return Int(); }, Relation::Subset},
    {"int in bool", [](World&) { return Int(); }, [](World&) { return Bool(); }, Relation::NotSubset},
    {"list[bool] in list[int]", [](World&) { return list_of(Bool()); }, [](World&) { return list_of(Int()); },
     Relation::Subset},
    {"list[int] in list[bool]", [](World&) { return list_of(Int()); }, [](World&) { return list_of(Bool()); },
     Relation::NotSubset},
    {"tuple covered by alternatives", [](World&) { return tuple_of({Int(), Str()}); },
     [](World&) { return union_of({tuple_of({Int()}), tuple_of({Int(), Str()})}); }, Relation::Subset},
    {"tuple split over two shapes", [](World&) { return tuple_of({union_of({Int(), Str()}), Str()}); },
     [](World&) { return union_of({tuple_of({Int(), Str()}), tuple_of({Str(), Str()})}); }, Relation::Subset},
    {"tuple outside alternatives", [](World&) { return tuple_of({Int(), Str()}); },
     [](World&) { return union_of({tuple_of({Int(), Int()}), tuple_of({Str(), Str()})}); }, Relation::NotSubset},
    // The structural stage leaves this open; the descriptor stage proves it.
    {"alternation of sequence shapes", [](World&) { return tuple_tail({}, Int()); },
     [](World&) { return union_of({tuple_of({}), tuple_tail({Int()}, Int())}); }, Relation::Subset},
    {"nan literal in nothing", [](World& w) { return lit(w.oracle.real(NAN)); }, [](World&) { return None(); },
     Relation::Subset},
    {"literal 1 in literal True", [](World& w) { return lit(w.oracle.integer(1)); },
     [](World& w) { return lit(w.oracle.boolean(true)); }, Relation::NotSubset},
    {"literal set inside a wider one",
     [](World& w) {
       // The comma expression adds three texts at pool indices 0, 1 and 2, so lit(0) and lit(2)
       // here, and lit(0..2) in `sup`, name the same constants; {a, c} fits in {a, b, c}.
       w.oracle.text("a"), w.oracle.text("b"), w.oracle.text("c");
       return union_of({lit(0), lit(2)});
     },
     [](World&) { return union_of({lit(0), lit(1), lit(2)}); }, Relation::Subset},
    {"literal set with a stranger", [](World& w) { return union_of({lit(w.oracle.text("a")), lit(w.oracle.text("z"))}); },
     [](World& w) { return lit(w.oracle.text("a")); }, Relation::NotSubset},
    {"literals in str", [](World& w) { return union_of({lit(w.oracle.text("a")), lit(w.oracle.text("b"))}); },
     [](World&) { return Str(); }, Relation::Subset},
    {"tree of ints in tree of numbers",
     [](World& w) {
       // Installs both tree definitions, then takes tree 0, whose leaves are ints, as the sub
       // side.
       define_trees(w);
       return edge(0);
     },
     [](World&) { return edge(1); }, Relation::Subset},
    {"tree of numbers in tree of ints",
     [](World& w) {
       // Tree 1 is the sub side here, and its float leaves have no place in tree 0.
       define_trees(w);
       return edge(1);
     },
     [](World&) { return edge(0); }, Relation::NotSubset},
    {"a kind split by a complement is matched whole beside the part taken out",
     [](World& w) {
       // Tree 0's int | F leaves must be matched against the bool branch and the "numbers but not
       // bool" branch taken together, not branch by branch.
       define_split_trees(w);
       return edge(0);
     },
     [](World&) { return edge(1); }, Relation::Subset},
    {"and the other way round", [](World& w) {
       // Tree 1's bool leaves fall inside tree 0 because bool is within int.
       define_split_trees(w);
       return edge(1);
     },
     [](World&) { return edge(0); }, Relation::Subset},
    {"a kind the union lacks stays outside", [](World& w) {
       // Definition 2 has str leaves, which definition 1 does not hold, so it is not contained.
       define_split_trees(w);
       return edge(2);
     },
     [](World&) { return edge(1); }, Relation::NotSubset},
    {"a complement of what the union does not hold is kept", [](World&) { return Int(); },
     [](World&) { return union_of({Str(), both({Int(), neg(Bool())})}); }, Relation::NotSubset},
    {"closed record with an optional extra", [](World&) { return record({field("a", Int())}); },
     [](World&) { return record({field("a", Int()), field("b", Str(), false)}); }, Relation::Subset},
    {"closed record missing a required field", [](World&) { return record({field("a", Int())}); },
     [](World&) { return record({field("a", Int()), field("b", Str())}); }, Relation::NotSubset},
    {"record with an undeclared field in a closed one",
     [](World&) { return record({field("a", Int()), field("b", Str())}); },
     [](World&) { return record({field("a", Int())}); }, Relation::NotSubset},
    {"record in an open record",
     [](World&) { return record({field("a", Bool()), field("b", Str())}); },
     [](World&) { return ir::make_record({field("a", Int())}, {{Any(), Any()}}); }, Relation::Subset},
    {"optional field where required", [](World&) { return record({field("a", Int(), false)}); },
     [](World&) { return record({field("a", Int())}); }, Relation::NotSubset},
    {"empty intersection in nothing", [](World&) { return both({Int(), Str()}); }, [](World&) { return None(); },
     Relation::Subset},
    {"class in its base",
     [](World& w) {
       // The base class gets index 0 and the subclass index 1, with bases {0}. The sup side's
       // inst(0) is the base, which leaf_relation finds in the subclass's bases.
       ir::PoolIndex base = w.oracle.cls();
       return inst(w.oracle.cls({base}));
     },
     [](World&) { return inst(0); }, Relation::Subset},
    {"base in its subclass",
     [](World& w) {
       // The base's own bases list is empty, so inst(0) is not within inst(1).
       ir::PoolIndex base = w.oracle.cls();
       w.oracle.cls({base});
       return inst(base);
     },
     [](World&) { return inst(1); }, Relation::NotSubset},
    {"int in not str", [](World&) { return Int(); }, [](World&) { return neg(Str()); }, Relation::Subset},
    {"not int in not bool", [](World&) { return neg(Int()); }, [](World&) { return neg(Bool()); },
     Relation::Subset},
    {"list in not dict", [](World&) { return list_of(Int()); }, [](World&) { return neg(record({})); },
     Relation::Subset},
    {"int in int or list", [](World&) { return Int(); }, [](World&) { return union_of({list_of(Str()), Int()}); },
     Relation::Subset},
    {"refined int in int",
     [](World& w) { return refined(Int(), {bound(ConstraintKind::Gt, w.oracle.integer(0))}); },
     [](World&) { return Int(); }, Relation::Subset},
    {"narrower bounds", [](World& w) {
       // Ge 5 is added first (index 0) and Gt 1 second (index 1). Every int at least 5 is above 1,
       // so the narrower refinement fits.
       return refined(Int(), {bound(ConstraintKind::Ge, w.oracle.integer(5))});
     },
     [](World& w) { return refined(Int(), {bound(ConstraintKind::Gt, w.oracle.integer(1))}); }, Relation::Subset},
    {"wider bounds", [](World& w) { return refined(Int(), {bound(ConstraintKind::Ge, w.oracle.integer(0))}); },
     [](World& w) { return refined(Int(), {bound(ConstraintKind::Gt, w.oracle.integer(1))}); },
     Relation::Undecided},
    {"a predicate that says it implies another", [](World& w) {
       // narrow gets index 0 and wide index 1. The scripted pair (0, 1) makes predicate_implies(0,
       // 1) answer Yes, and the sup side's predicate 1 is `wide`.
       const ir::PoolIndex narrow = w.oracle.text("narrow"), wide = w.oracle.text("wide");
       w.oracle.implied_predicates = {{narrow, wide}};
       return refined(Int(), {bound(ConstraintKind::Predicate, narrow)});
     },
     [](World&) { return refined(Int(), {bound(ConstraintKind::Predicate, 1)}); }, Relation::Subset},
    {"and the other way, unsaid, stays open", [](World& w) {
       // Here `wide` (1) is held and `narrow` (0) is wanted. No pair lists that direction, and
       // predicate_implies never answers No, so the result stays open.
       const ir::PoolIndex narrow = w.oracle.text("narrow"), wide = w.oracle.text("wide");
       w.oracle.implied_predicates = {{narrow, wide}};
       return refined(Int(), {bound(ConstraintKind::Predicate, wide)});
     },
     [](World&) { return refined(Int(), {bound(ConstraintKind::Predicate, 0)}); }, Relation::Undecided},
    {"literal in a refinement it fails", [](World& w) { return lit(w.oracle.text("x")); },
     [](World& w) { return refined(Int(), {bound(ConstraintKind::Gt, w.oracle.integer(1))}); },
     Relation::NotSubset},
    {"empty set and a nonempty refinement", [](World&) { return set_of(Int()); },
     [](World&) { return refined(set_of(Int()), {bound(ConstraintKind::MinLen, 1)}); }, Relation::NotSubset},
    {"anything in a union of every region and the rest",
     [](World&) { return Any(); },
     [](World&) {
       // A union together with its own complement covers every value, so Any fits.
       Node scalars = union_of({NoneT(), Int(), Float(), Str(), Bytes()});
       return union_of({scalars, neg(scalars)});
     },
     Relation::Subset},
};

INSTANTIATE_TEST_SUITE_P(Relation, InclusionTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // Same sanitizing as the emptiness table: every non-alphanumeric
                           // character becomes '_'.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Equivalence is inclusion both ways. bool | int equals int because bool lies within int, while
// int and bool differ.
TEST(Equivalence, MutualInclusion) {
  World world;
  EXPECT_TRUE(world.equivalent(union_of({Bool(), Int()}), Int()));
  EXPECT_FALSE(world.equivalent(Int(), Bool()));
}

// If the first direction is not Subset, the reverse direction must never run. The test checks this
// by counting oracle questions against a single inclusion.
TEST(Equivalence, SecondDirectionRunsOnlyAfterSubset) {
  World world;
  ir::PoolIndex a = world.oracle.cls();
  ir::PoolIndex b = world.oracle.cls();
  // Class `a` is intersected with an object that has an int field x; `b` is a class unrelated to
  // `a`.
  Node left = both({inst(a), Node::object(ir::intern_field_list({field("x", Int())}))});
  world.oracle.questions = 0;
  EXPECT_FALSE(world.equivalent(left, inst(b)));
  int one_direction = world.oracle.questions;
  world.oracle.questions = 0;
  World fresh;
  // Copying the oracle keeps classes a and b at the same indices in the fresh World. The counter
  // is reset so that only the one-way inclusion is counted.
  fresh.oracle = world.oracle;
  fresh.oracle.questions = 0;
  EXPECT_NE(fresh.inclusion(left, inst(b)), Relation::Subset);
  EXPECT_EQ(one_direction, fresh.oracle.questions);
}

}  // namespace
}  // namespace tarnwick::relation::testing
