// The numeric domains: periodic integer sets and float interval sets. Every
// result is compared with a membership oracle over sample points, and normal
// forms are checked where equality depends on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "descr/integers/int_set.hpp"
#include "descr/interval/float_set.hpp"
#include "descr/scalar_sets.hpp"

namespace tarnwick::descr {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

IntSet multiples(int64_t m) { return *IntSet::multiples_of(m); }
IntSet at_least(int64_t v) { return IntSet::range(v, std::nullopt); }
IntSet at_most(int64_t v) { return IntSet::range(std::nullopt, v); }

// Membership of every integer in [-50, 50] agrees with `expected`.
template <typename Pred>
void expect_members(const IntSet& set, Pred&& expected) {
  for (int x = -50; x <= 50; ++x) EXPECT_EQ(set.contains(x), expected(x)) << "x = " << x;
}

TEST(IntSet, JoinAndMeetAgreeWithMembershipAcrossModuli) {
  IntSet evens = multiples(2), threes = multiples(3);
  IntSet joined = *join(evens, threes);
  EXPECT_EQ(joined.modulus(), 6);
  for (int r : {0, 2, 3, 4}) EXPECT_EQ(joined.residue(r), IntervalList{IntInterval{}}) << r;
  for (int r : {1, 5}) EXPECT_TRUE(joined.residue(r).empty()) << r;
  expect_members(joined, [](int x) { return x % 2 == 0 || x % 3 == 0; });

  IntSet six_up = *meet(at_least(0), multiples(6));
  expect_members(six_up, [](int x) { return x >= 0 && x % 6 == 0; });
  IntSet bounded = *meet(*meet(at_least(-7), at_most(20)), multiples(-4));
  expect_members(bounded, [](int x) { return x >= -7 && x <= 20 && x % 4 == 0; });
  IntSet c = bounded.complement();
  expect_members(c, [](int x) { return !(x >= -7 && x <= 20 && x % 4 == 0); });
}

TEST(IntSet, ModulusCapFailsInsteadOfGrowing) {
  EXPECT_TRUE(IntSet::multiples_of(4096).has_value());
  EXPECT_TRUE(IntSet::multiples_of(-4096).has_value());
  EXPECT_FALSE(IntSet::multiples_of(4097).has_value());
  EXPECT_FALSE(IntSet::multiples_of(std::numeric_limits<int64_t>::min()).has_value());
  EXPECT_FALSE(meet(multiples(4096), multiples(3)).has_value());
  EXPECT_FALSE(equal(multiples(4096), multiples(3)));
  EXPECT_EQ(*IntSet::multiples_of(0), IntSet::range(0, 0));
}

TEST(IntSet, ComplementIsExactAtTheExtremes) {
  IntSet c = IntSet::range(0, 10).complement();
  EXPECT_EQ(c.residue(0), (IntervalList{{std::nullopt, Int128(-1)}, {Int128(11), std::nullopt}}));
  EXPECT_FALSE(IntSet::universe().complement().inhabited());
  EXPECT_EQ(IntSet::empty().complement(), IntSet::universe());
  IntSet top = IntSet::range(kInt128Max, std::nullopt);
  EXPECT_EQ(top.complement().complement(), top);
  IntSet bottom = IntSet::range(std::nullopt, kInt128Min);
  EXPECT_EQ(bottom.complement().complement(), bottom);
  // Complement is an involution on periodic sets as well.
  IntSet odd_positive = *meet(multiples(2).complement(), at_least(1));
  EXPECT_TRUE(equal(odd_positive.complement().complement(), odd_positive));
}

TEST(IntSet, NormalFormMakesEqualityStructural) {
  IntervalList touching{{Int128(5), Int128(9)}, {Int128(0), Int128(4)}, {Int128(20), Int128(19)}};
  normalise(touching);
  EXPECT_EQ(touching, (IntervalList{{Int128(0), Int128(9)}}));
  // The join of [0, 4] and [5, 9] is [0, 9]; an empty meet has no interval left.
  EXPECT_EQ(*join(IntSet::range(0, 4), IntSet::range(5, 9)), IntSet::range(0, 9));
  EXPECT_FALSE(meet(IntSet::range(0, 4), IntSet::range(5, 9))->inhabited());
  // Sets of different moduli are compared after alignment.
  EXPECT_TRUE(equal(*join(multiples(2), *multiples(2).complement().aligned(4)), IntSet::universe()));
  EXPECT_FALSE(equal(multiples(2), multiples(4)));
}

// Whether `set` holds exactly the listed members among `probes`.
void expect_members(const FloatSet& set, std::initializer_list<double> in, std::initializer_list<double> out) {
  for (double d : in) EXPECT_TRUE(set.contains(d)) << d;
  for (double d : out) EXPECT_FALSE(set.contains(d)) << d;
}

constexpr double kTwo53 = 9007199254740992.0;

TEST(FloatSet, BoundsFromConstants) {
  expect_members(FloatSet::bound(BoundKind::Ge, 0.0), {0.0, -0.0, 0.5, 1.0, 1e300, kInf}, {-0.5, -5e-324, -kInf});
  EXPECT_FALSE(FloatSet::bound(BoundKind::Gt, kInf).inhabited());
  EXPECT_FALSE(FloatSet::bound(BoundKind::Lt, -kInf).inhabited());
  EXPECT_EQ(FloatSet::bound(BoundKind::Le, -0.0), FloatSet::bound(BoundKind::Le, 0.0));
  EXPECT_FALSE(FloatSet::bound(BoundKind::Ge, std::nan("")).inhabited());
  // An integer bound no double equals is rounded outward to the next double.
  const int64_t big = (int64_t(1) << 53) + 1;
  expect_members(FloatSet::bound(BoundKind::Ge, big), {9007199254740994.0}, {kTwo53});
  expect_members(FloatSet::bound(BoundKind::Gt, big), {9007199254740994.0}, {kTwo53});
  expect_members(FloatSet::bound(BoundKind::Le, big), {kTwo53}, {9007199254740994.0});
  expect_members(FloatSet::bound(BoundKind::Lt, -big), {-9007199254740994.0}, {-kTwo53});
  expect_members(FloatSet::bound(BoundKind::Ge, std::numeric_limits<int64_t>::max()), {9223372036854775808.0},
                 {std::nextafter(9223372036854775808.0, 0.0)});
  EXPECT_EQ(FloatSet::bound(BoundKind::Ge, int64_t(3)), FloatSet::bound(BoundKind::Ge, 3.0));
  EXPECT_EQ(FloatSet::single(-0.0), FloatSet::single(0.0));
  EXPECT_FALSE(FloatSet::single(std::nan("")).inhabited());
}

TEST(FloatSet, OperationsKeepEndsExact) {
  FloatSet gt1 = FloatSet::bound(BoundKind::Gt, 1.0), le1 = FloatSet::bound(BoundKind::Le, 1.0);
  EXPECT_FALSE(meet(gt1, le1).inhabited());
  FloatSet all_but_nan = join(gt1, le1);
  EXPECT_EQ(all_but_nan, meet(FloatSet::universe(), FloatSet::bound(BoundKind::Ge, -kInf)));
  EXPECT_EQ(FloatSet::universe().complement(), FloatSet{});
  EXPECT_EQ(FloatSet{}.complement(), FloatSet::universe());
  // [1, 2) and (2, 3] do not touch: 2 stays outside, and is the complement's point.
  FloatSet split = join(meet(FloatSet::bound(BoundKind::Ge, 1.0), FloatSet::bound(BoundKind::Lt, 2.0)),
                        meet(FloatSet::bound(BoundKind::Gt, 2.0), FloatSet::bound(BoundKind::Le, 3.0)));
  expect_members(split, {1.0, 1.5, std::nextafter(2.0, 0.0), 2.5, 3.0}, {0.5, 2.0, 3.5});
  FloatSet c = split.complement();
  EXPECT_TRUE(c.nan);
  expect_members(c, {-kInf, 0.5, 2.0, 3.5, kInf}, {1.0, 1.5, 2.5, 3.0});
  EXPECT_EQ(c.complement(), split);
  EXPECT_EQ(meet(FloatSet::bound(BoundKind::Ge, 2.0), FloatSet::bound(BoundKind::Le, 2.0)), FloatSet::single(2.0));
  EXPECT_FALSE(meet(FloatSet::bound(BoundKind::Gt, 2.0), FloatSet::bound(BoundKind::Le, 2.0)).inhabited());
}

// The integral doubles are a set like any other: exact at the edges of the
// range where every double is integral, and with a normal form that makes
// equal sets equal however they were built.
TEST(FloatSet, IntegralDoubles) {
  const FloatSet integral = FloatSet::integral();
  expect_members(integral, {0.0, -0.0, 1.0, -3.0, kTwo53, -kTwo53, 4503599627370495.0, 1e300, -1e300},
                 {0.5, -2.5, 4503599627370495.5, 5e-324, kInf, -kInf, std::nan("")});
  const FloatSet fractional = integral.complement();
  expect_members(fractional, {0.5, 4503599627370495.5, -4503599627370495.5, kInf, std::nan("")},
                 {0.0, 7.0, kTwo53, 1e300});
  EXPECT_EQ(join(integral, fractional), FloatSet::universe());
  EXPECT_FALSE(meet(integral, fractional).inhabited());
  // Integral floats in [0.5, 2.5] are 1.0 and 2.0 exactly.
  FloatSet few = meet(integral, meet(FloatSet::bound(BoundKind::Ge, 0.5), FloatSet::bound(BoundKind::Le, 2.5)));
  EXPECT_EQ(few, join(FloatSet::single(1.0), FloatSet::single(2.0)));
  // A range holding no fractional double ([2**52, 2**53] holds none) is
  // integral all through; one past 2**53 holds big integral doubles only.
  FloatSet run = meet(FloatSet::bound(BoundKind::Ge, 4503599627370496.0), FloatSet::bound(BoundKind::Le, kTwo53));
  EXPECT_FALSE(meet(run, fractional).inhabited());
  FloatSet past = FloatSet::bound(BoundKind::Gt, kTwo53);
  EXPECT_FALSE(meet(meet(past, fractional), FloatSet::bound(BoundKind::Lt, kInf)).inhabited());
  EXPECT_TRUE(meet(past, integral).inhabited());
  // Fractional intervals either side of an integer merge: nothing of their kind lies between.
  FloatSet around_one = join(meet(fractional, FloatSet::bound(BoundKind::Lt, 1.0)),
                             meet(fractional, FloatSet::bound(BoundKind::Gt, 1.0)));
  EXPECT_EQ(around_one, meet(fractional, FloatSet::bound(BoundKind::Ge, -kInf)));  // all but NaN
}

TEST(ScalarSets, ComplementsAndLattice) {
  EXPECT_EQ(BoolSet{1}.complement(), BoolSet{2});
  EXPECT_EQ(join(BoolSet{1}, BoolSet{2}), BoolSet::universe());
  EXPECT_FALSE(meet(BoolSet{1}, BoolSet{2}).inhabited());
  EXPECT_FALSE(NoneSet::universe().complement().inhabited());
}

}  // namespace
}  // namespace tarnwick::descr
