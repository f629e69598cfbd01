// The descriptor stage end to end: terms are described, and inclusion is
// decided as the emptiness of sub meet (complement of sup). Each table row is
// a question the structural stage leaves open, with the answer it must get.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "descr/stage.hpp"
#include "terms.hpp"

namespace tarnwick::descr {
namespace {
using namespace testing;
using ir::ConstraintKind;
using A = StageAnswer;

// One inclusion question, read as "is `sub` included in `sup`". `what` labels the row when it
// fails.
struct Row {
  const char* what;
  Node sub;
  Node sup;
  // `Undecided` is a valid expected answer. It pins down rows the stage must give up on rather
  // than answer wrongly.
  StageAnswer expected;
};

// Every row uses the same describer, so constants that a test's lambdas register with `d` are
// resolved when the row is described. `definitions` defaults to empty, so back edges only resolve
// in the test that passes a list.
void check(ScriptedDescriber& describer, const std::vector<Row>& rows, std::span<const Node> definitions = {}) {
  for (const Row& row : rows)
    EXPECT_EQ(descriptor_stage(row.sub, row.sup, describer, definitions), row.expected) << row.what;
}

// Bools count as the ints 0 and 1 here. `False` fails `Ge 1`, `True` fails `MultipleOf 2`, and `Ge
// 2` drops both. A divisor needing a modulus above 4096 fails the build, including the 12288
// reached by meeting 4096 with 3. The last row shows that ints above the largest int64 still
// exist.
TEST(DescriptorStage, IntegerBoundsAndDivisibility) {
  ScriptedDescriber d;
  // Each lambda registers an int constant with `d` and wraps its index in a bound constraint of
  // the given kind.
  auto ge = [&](int64_t v) { return bound(ConstraintKind::Ge, d.int_constant(v)); };
  auto gt = [&](int64_t v) { return bound(ConstraintKind::Gt, d.int_constant(v)); };
  auto le = [&](int64_t v) { return bound(ConstraintKind::Le, d.int_constant(v)); };
  auto lt = [&](int64_t v) { return bound(ConstraintKind::Lt, d.int_constant(v)); };
  auto multiple = [&](int64_t v) { return bound(ConstraintKind::MultipleOf, d.int_constant(v)); };
  // Float bounds on an int base round inward: `Ge 0.5` admits the same ints as `Ge 1`, and `Lt
  // 2.0` leaves out 2 while `Lt 2.5` keeps it.
  check(d, {
      {"Ge 0, MultipleOf 6 <= MultipleOf 3", refined(Int(), {ge(0), multiple(6)}), refined(Int(), {multiple(3)}), A::Subset},
      {"MultipleOf 3 </= Ge 0, MultipleOf 6", refined(Int(), {multiple(3)}), refined(Int(), {ge(0), multiple(6)}), A::NotSubset},
      {"True survives Ge 1", d.literal_bool(true), refined(Int(), {ge(1)}), A::Subset},
      {"False does not survive Ge 1", d.literal_bool(false), refined(Int(), {ge(1)}), A::NotSubset},
      {"Ge 2 drops both bools", Bool(), negation(refined(Int(), {ge(2)})), A::Subset},
      {"MultipleOf 2 keeps False only", d.literal_bool(false), refined(Int(), {multiple(2)}), A::Subset},
      {"MultipleOf 2 drops True", d.literal_bool(true), refined(Int(), {multiple(2)}), A::NotSubset},
      {"MultipleOf -1 keeps every bool", Bool(), refined(Int(), {multiple(-1)}), A::Subset},
      {"MultipleOf 0 is {0}", refined(Int(), {multiple(0)}), any_of({d.literal_int(0), d.literal_bool(false)}), A::Undecided},
      {"MultipleOf 4096 is representable", refined(Int(), {multiple(4096)}), refined(Int(), {multiple(2)}), A::Subset},
      {"MultipleOf 4097 cannot be described", refined(Int(), {multiple(4097)}), Int(), A::Undecided},
      {"modulus 12288 fails", refined(Int(), {multiple(4096), multiple(3)}), refined(Int(), {multiple(2)}), A::Undecided},
      {"Gt 5, Lt 6 is empty", refined(Int(), {gt(5), lt(6)}), None(), A::Subset},
      {"Ge 5, Le 5 holds 5", refined(Int(), {ge(5), le(5)}), None(), A::NotSubset},
      {"either bound covers every int", Int(), any_of({refined(Int(), {lt(3)}), refined(Int(), {ge(3)})}), A::Subset},
      {"a gap leaves a witness", Int(), any_of({refined(Int(), {lt(3)}), refined(Int(), {gt(3)})}), A::NotSubset},
      {"a float bound rounds inward on ints", refined(Int(), {bound(ConstraintKind::Ge, d.float_constant(0.5))}),
       refined(Int(), {ge(1)}), A::Subset},
      {"Ge 1 holds the ints of Gt 0.5", refined(Int(), {ge(1)}),
       refined(Int(), {bound(ConstraintKind::Gt, d.float_constant(0.5))}), A::Subset},
      {"Lt 2.5 holds 2", refined(Int(), {le(2)}), refined(Int(), {bound(ConstraintKind::Lt, d.float_constant(2.5))}), A::Subset},
      {"Lt 2.0 does not hold 2", refined(Int(), {le(2)}), refined(Int(), {bound(ConstraintKind::Lt, d.float_constant(2.0))}),
       A::NotSubset},
      {"Gt at the largest int leaves bigger ints", refined(Int(), {gt(INT64_MAX)}), None(), A::NotSubset},
  });
}

// A NaN literal describes an empty set, so it is included in anything. `Le -0.0` still holds 0.0.
// A union of `Lt 0` and `Ge 0` misses only NaN, and NaN alone is enough to refute it.
TEST(DescriptorStage, FloatBounds) {
  ScriptedDescriber d;
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Shorthand for a `Float` refined by one bound with a float constant.
  auto on_float = [&](ConstraintKind kind, double v) { return refined(Float(), {bound(kind, d.float_constant(v))}); };
  check(d, {
      {"Ge 0 admits +inf", d.literal_float(inf), on_float(ConstraintKind::Ge, 0.0), A::Subset},
      {"Ge 0 excludes NaN", d.literal_float(std::nan("")), on_float(ConstraintKind::Ge, 0.0), A::Subset},  // NaN literal is empty
      {"Le -0.0 holds 0.0", d.literal_float(0.0), on_float(ConstraintKind::Le, -0.0), A::Subset},
      {"Gt +inf is empty", on_float(ConstraintKind::Gt, inf), None(), A::Subset},
      {"Gt 1 is not inside Ge 2", on_float(ConstraintKind::Gt, 1.0), on_float(ConstraintKind::Ge, 2.0), A::NotSubset},
      {"an int bound on a float base", refined(Float(), {bound(ConstraintKind::Ge, d.int_constant(1))}),
       on_float(ConstraintKind::Gt, 0.5), A::Subset},
      {"float covers both halves with NaN left out", Float(),
       any_of({on_float(ConstraintKind::Lt, 0.0), on_float(ConstraintKind::Ge, 0.0)}), A::NotSubset},
  });
}

// Numbers as JSON counts them: ints and floats under one bound, and the
// integral floats (`MultipleOf(1)` on a float base) as an exact set.
TEST(DescriptorStage, MixedNumbersAndIntegralFloats) {
  // Bounds here carry int constants even when they refine floats, as in the `Ge 1`/`Le 2` rows
  // over integral floats.
  ScriptedDescriber d;
  auto ge = [&](int64_t v) { return bound(ConstraintKind::Ge, d.int_constant(v)); };
  auto le = [&](int64_t v) { return bound(ConstraintKind::Le, d.int_constant(v)); };
  auto multiple = [&](int64_t v) { return bound(ConstraintKind::MultipleOf, d.int_constant(v)); };
  const Node number = any_of({Int(), Float()});
  // On a float base, `MultipleOf 1` stands for the integral floats. Infinity and 1.5 fall outside
  // them, and between 1 and 2 only 1.0 and 2.0 remain.
  const Node integral = any_of({Int(), refined(Float(), {multiple(1)})});
  // Only the divisor 1 is described on floats. `MultipleOf 2` on `Float()` leaves the stage
  // undecided.
  check(d, {
      {"a bound on a mixed base is a bound on each kind", refined(number, {ge(0)}),
       any_of({refined(Int(), {ge(0)}), refined(Float(), {ge(0)})}), A::Subset},
      {"and holds nothing below it", refined(number, {ge(0)}), refined(number, {ge(1)}), A::NotSubset},
      {"integral floats are floats", integral, number, A::Subset},
      {"floats are not all integral", number, integral, A::NotSubset},
      {"1.0 is integral", d.literal_float(1.0), integral, A::Subset},
      {"1.5 is not", d.literal_float(1.5), integral, A::NotSubset},
      {"infinity is not", d.literal_float(std::numeric_limits<double>::infinity()), integral, A::NotSubset},
      {"integral floats in [1, 2] are 1.0 and 2.0", refined(refined(Float(), {multiple(1)}), {ge(1), le(2)}),
       any_of({refined(Float(), {ge(1), le(1)}), refined(Float(), {ge(2), le(2)})}), A::Subset},
      {"and not 1.0 alone", refined(refined(Float(), {multiple(1)}), {ge(1), le(2)}), refined(Float(), {ge(1), le(1)}),
       A::NotSubset},
      {"integral floats between bounds on a float base", refined(refined(Float(), {multiple(1)}), {ge(0)}),
       refined(Float(), {ge(0)}), A::Subset},
      {"a divisor other than 1 on floats fails", refined(Float(), {multiple(2)}), Float(), A::Undecided},
  });
}

// Lengths count characters, so the two-byte UTF-8 encoding of one accented letter fails `MinLen
// 2`. Patterns are compared with lengths and literals.
TEST(DescriptorStage, Texts) {
  ScriptedDescriber d;
  auto min_len = [](uint64_t n) { return length(ConstraintKind::MinLen, n); };
  auto max_len = [](uint64_t n) { return length(ConstraintKind::MaxLen, n); };
  // The stage gives up on a pattern over a mixed base, on a pattern that does not parse, and on
  // any `Predicate`. A pattern never admits a lone surrogate, so `Str()` escapes even a
  // match-everything pattern.
  check(d, {
      {"hex digests have 32 characters", refined(Str(), {pattern("[a-f0-9]{32}")}), refined(Str(), {min_len(32), max_len(32)}), A::Subset},
      {"32 characters need not be hex", refined(Str(), {min_len(32), max_len(32)}), refined(Str(), {pattern("[a-f0-9]{32}")}), A::NotSubset},
      {"abc matches a.c", d.literal_str("abc"), refined(Str(), {pattern("a.c")}), A::Subset},
      {"abc does not match b.*", d.literal_str("abc"), refined(Str(), {pattern("b.*")}), A::NotSubset},
      {"an accented letter is one character", d.literal_str("\xC3\xA9"), refined(Str(), {min_len(2)}), A::NotSubset},
      {"MinLen 3 and MaxLen 1 meet empty", refined(Str(), {min_len(3), max_len(1)}), None(), A::Subset},
      {"a pattern on int | str fails", refined(any_of({Int(), Str()}), {pattern("a")}), Any(), A::Undecided},
      {"an invalid pattern fails", refined(Str(), {pattern("(ab")}), Str(), A::Undecided},
      {"a pattern never holds a lone surrogate", Str(), refined(Str(), {pattern("(?s-u:.)*")}), A::NotSubset},
      {"a predicate is never decided", refined(Str(), {bound(ConstraintKind::Predicate, 0)}), Str(), A::Undecided},
  });
}

// A literal holds only values of its exact type. Bounds alone never prove inclusion in a literal,
// but they can refute it.
TEST(DescriptorStage, LiteralsHoldOnlyTheirExactType) {
  ScriptedDescriber d;
  Node two = d.literal_int(2);
  // Both bounds take the literal's own index as their constant, so the literal 2 doubles as the
  // bound value.
  ir::Constraint ge2 = bound(ConstraintKind::Ge, two.index()), le2 = bound(ConstraintKind::Le, two.index());
  // The bounds `Ge 1` and `Le 1` admit `True` (a bool counts as the int 1), which is no member of
  // `Literal 1`. That yields a refutation, whereas `Ge 2` and `Le 2` stay undecided.
  check(d, {
      {"Literal 2 lies in Ge 2", two, refined(Int(), {ge2}), A::Subset},
      // A subclass of int may hold 2 and is no member of Literal[2].
      {"Ge 2, Le 2 is not proved inside Literal 2", refined(Int(), {ge2, le2}), two, A::Undecided},
      {"True is no Literal 1", refined(Int(), {bound(ConstraintKind::Ge, d.int_constant(1)), bound(ConstraintKind::Le, d.int_constant(1))}),
       d.literal_int(1), A::NotSubset},
      {"None literal is the None type", d.literal_none(), scalar(NodeKind::NoneType), A::Subset},
      {"an undescribable constant fails", d.literal_unknown(), Any(), A::Undecided},
  });
}

// Class rows: a subclass lies inside its base, and int and str subclasses meet empty. Two
// unrelated plain classes are not proved disjoint.
TEST(DescriptorStage, ClassesAndAttributes) {
  ScriptedDescriber d;
  Node base = d.cls(), derived = d.cls({base}), other = d.cls();
  Node my_int = d.cls({}, KindClass::Int), my_str = d.cls({}, KindClass::Str);
  // `level` is closed. The enumeration row expects it never to be described as its whole kind, so
  // it stays undecided against `Ge 0`.
  Node level = d.cls({}, KindClass::Int, /*closed=*/true);
  Node ge0 = refined(Int(), {bound(ConstraintKind::Ge, d.int_constant(0))});
  // In the field rows, a required `a: str` met with an optional `a: int` still forces an `a` that
  // must be both, so the meet is empty. When both sides are optional, an object without `a`
  // inhabits the meet.
  check(d, {
      {"subclass inside base", derived, base, A::Subset},
      {"subclass outside complement of base", all_of({derived, negation(base)}), None(), A::Subset},
      {"unrelated plain classes are not proved disjoint", all_of({base, other}), None(), A::Undecided},
      {"int and str subclasses are disjoint", all_of({my_int, my_str}), None(), A::Subset},
      {"an int subclass is inside int", my_int, Int(), A::Subset},
      {"an open int subclass holds negative ints", my_int, ge0, A::NotSubset},
      // An enumeration holds only its members: never described as its whole kind.
      {"an int enumeration is not refuted against Ge 0", level, ge0, A::Undecided},
      {"a: int and a: str meet empty", all_of({object({field("a", Int())}), object({field("a", Str())})}), None(), A::Subset},
      {"one optional side is still empty", all_of({object({field("a", Int(), false)}), object({field("a", Str())})}), None(), A::Subset},
      {"both optional is inhabited", all_of({object({field("a", Int(), false)}), object({field("a", Str(), false)})}), None(), A::NotSubset},
      {"attributes narrow", object({field("a", Bool())}), object({field("a", Int())}), A::Subset},
  });
}

// Lists and sets follow their items, and tuples follow their length and positions. Records follow
// their required and optional fields, and mappings follow their keys and values. A refined key
// cannot be described.
TEST(DescriptorStage, Containers) {
  ScriptedDescriber d;
  Node tuple_int_str = tuple_of({Int(), Str()});
  // `tuple_int_str` is named once because two rows ask about the same pair.
  check(d, {
      {"list[bool] <= list[int]", list_of(Bool()), list_of(Int()), A::Subset},
      {"list[int] </= list[bool]", list_of(Int()), list_of(Bool()), A::NotSubset},
      {"list[int] meet not list[int]", all_of({list_of(Int()), negation(list_of(Int()))}), None(), A::Subset},
      {"pairs are not triples", tuple_int_str, tuple_of({Int(), Str(), Bytes()}), A::NotSubset},
      {"pairs lie in a union of shapes", tuple_int_str, any_of({tuple_of({Int()}), tuple_of({Int(), any_of({Str(), Bytes()})})}), A::Subset},
      {"repeating tail against alternation", tuple_with_tail({}, Int()),
       any_of({tuple_of({}), tuple_with_tail({Int()}, Int())}), A::Subset},
      {"set[int] </= set[bool]", set_of(Int()), set_of(Bool()), A::NotSubset},
      {"set[bool] <= set[int]", set_of(Bool()), set_of(Int()), A::Subset},
      {"the set of nothing holds the empty set", set_of(None()), None(), A::NotSubset},
      {"closed record inside a wider one", record({field("a", Int())}), record({field("a", Int()), field("b", Str(), false)}), A::Subset},
      {"a required field is missing", record({field("a", Int())}), record({field("a", Int()), field("b", Str())}), A::NotSubset},
      {"mapping values widen", record({}, {{Str(), Int()}}), record({}, {{Str(), any_of({Int(), Str()})}}), A::Subset},
      {"mapping keys narrow", record({}, {{Str(), Int()}}), record({}, {{d.literal_str("k"), Int()}}), A::NotSubset},
      {"a record is a str mapping", record({field("a", Int(), false)}), record({}, {{Str(), Int()}}), A::Subset},
      {"a refined key cannot be described", record({}, {{refined(Str(), {pattern("a")}), Int()}}), Any(), A::Undecided},
  });
}

// Past a limit the build fails and the stage answers `Undecided`, never a guess. Five nested lists
// are described but six are not; a union of 63 members is described but 64 is not.
TEST(DescriptorStage, LimitsMakeTheBuildFail) {
  ScriptedDescriber d;
  Node five_deep = list_of(list_of(list_of(list_of(Int()))));
  Node six_deep = list_of(five_deep);
  std::vector<Node> many;
  // Literals 0 to 62 make 63 members, all of which satisfy `Ge 0` in the row below.
  for (int i = 0; i < 63; ++i) many.push_back(d.literal_int(i));
  Node wide = any_of(many);
  // The literal 63 makes the 64th member, one past the width that is still described.
  many.push_back(d.literal_int(63));
  Node too_wide = any_of(many);
  check(d, {
      {"five levels are described", five_deep, list_of(list_of(list_of(list_of(Any())))), A::Subset},
      {"six levels are not", six_deep, list_of(Any()), A::Undecided},
      {"63 members are described", wide, refined(Int(), {bound(ConstraintKind::Ge, d.int_constant(0))}), A::Subset},
      {"64 members are not", too_wide, Int(), A::Undecided},
  });
}

// Definition 0 is recursive and unfolded once. The cut-off part is over-approximated, so it can
// prove inclusion but never refute it, even where the tree plainly holds an int outside `Str`.
TEST(DescriptorStage, BackEdgesUnfoldOnceAndOnlyProve) {
  ScriptedDescriber d;
  // definition 0: int | list[definition 0]
  std::vector<Node> definitions{any_of({Int(), list_of(Node::back_edge(0))})};
  // The term is the back edge itself, so the whole tree comes from unfolding `definitions[0]`.
  Node tree = Node::back_edge(0);
  check(d, {
      {"a tree of ints is ints or lists", tree, any_of({Int(), list_of(Any())}), A::Subset},
      {"cut-off depth cannot refute", tree, any_of({Int(), list_of(Int())}), A::Undecided},
      {"inhabited part outside is still only undecided", tree, Str(), A::Undecided},
  }, definitions);
  // A placeholder term is never decided.
  EXPECT_EQ(descriptor_stage(Node::placeholder(7), Int(), d, {}), A::Undecided);
  // `Gt 5` with `Lt 6` leaves no int, so emptiness is proved.
  EXPECT_TRUE(descriptor_proves_empty(refined(Int(), {bound(ConstraintKind::Gt, d.int_constant(5)),
                                                      bound(ConstraintKind::Lt, d.int_constant(6))}), d, {}));
  // On floats, `Gt 1` with `Lt 2` keeps values such as 1.5, so emptiness is not proved.
  EXPECT_FALSE(descriptor_proves_empty(refined(Float(), {bound(ConstraintKind::Gt, d.int_constant(1)),
                                                         bound(ConstraintKind::Lt, d.int_constant(2))}), d, {}));
}

}  // namespace
}  // namespace tarnwick::descr
