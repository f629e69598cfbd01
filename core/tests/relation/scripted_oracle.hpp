// A scripted Oracle for the decision's tests: constants are plain numbers,
// texts or classes in a table indexed like a pool, classes know their bases,
// and every question is answered from the table (a Literal's membership only
// for scalar and literal sup sides). It counts the questions it is asked.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "builders.hpp"
#include "relation/oracle.hpp"

namespace tarnwick::relation::testing {

// One entry per pool index. Scalars use `kind` and `number`, plus `text` for Str; classes use
// is_class, bases and builtin.
struct Constant {
  KindClass kind = KindClass::Unknown;  // Unknown with `is_class` for a class
  double number = 0;
  std::string text;
  bool is_class = false;
  std::vector<ir::PoolIndex> bases;     // for a class: every base class, transitively
  KindClass builtin = KindClass::Unknown;  // for a class: its builtin base, if any
};

// A PoolIndex is a position in `constants`, so tests that add constants in a fixed order know
// their indices ahead of time.
class ScriptedOracle : public Oracle {
 public:
  std::vector<Constant> constants;
  // Counts calls to the answering methods. constant_kind and the describe_* methods do not count,
  // and class_kind_overlap_closed counts only when it delegates.
  int questions = 0;

  static Constant scalar(KindClass kind, double number) {
    Constant c;
    c.kind = kind;
    c.number = number;
    return c;
  }
  // The new constant's index is its position, one less than the size after the push.
  ir::PoolIndex add(Constant c) {
    constants.push_back(std::move(c));
    return constants.size() - 1;
  }
  ir::PoolIndex integer(double v) { return add(scalar(KindClass::Int, v)); }
  ir::PoolIndex real(double v) { return add(scalar(KindClass::Float, v)); }
  // A bool is stored as 1 or 0 with kind Bool, so numeric comparisons treat True like 1, while
  // `differ` still tells it apart from Int 1 by kind.
  ir::PoolIndex boolean(bool v) { return add(scalar(KindClass::Bool, double(v))); }
  ir::PoolIndex text(std::string s) {
    Constant c = scalar(KindClass::Str, 0);
    c.text = std::move(s);
    return add(std::move(c));
  }
  ir::PoolIndex cls(std::vector<ir::PoolIndex> bases = {}, KindClass builtin = KindClass::Unknown) {
    Constant c;
    c.is_class = true;
    c.bases = std::move(bases);
    c.builtin = builtin;
    return add(std::move(c));
  }

  // Neither constants nor classes are described; every answer comes from the table.
  ConstantDescription describe_constant(ir::PoolIndex) override { return {}; }
  std::optional<ClassDescription> describe_class(ir::PoolIndex) override { return std::nullopt; }

  // Only a direct listing in `bases` counts, so the bases a test gives must already be transitive.
  Answer leaf_relation(const ir::Node& sub, const ir::Node& sup) override {
    ++questions;
    using ir::NodeKind;
    if (sub.kind() == NodeKind::Instance && sup.kind() == NodeKind::Instance) {
      if (!valid_class(sub.index()) || !valid_class(sup.index())) return Answer::Unknown;
      if (sub.index() == sup.index()) return Answer::Yes;
      for (ir::PoolIndex base : constants[sub.index()].bases)
        if (base == sup.index()) return Answer::Yes;
      return Answer::No;
    }
    // Only Literal sub sides are answered from here on; any other pairing, or a sub index out of
    // range, is Unknown.
    if (sub.kind() != NodeKind::Literal || !valid(sub.index())) return Answer::Unknown;
    const Constant& c = constants[sub.index()];
    switch (sup.kind()) {
      case NodeKind::Literal:
        // Two literals are contained exactly when `differ` says No. For literal 1 against True,
        // the kinds Int and Bool differ, so the answer is No.
        return differ(sub.index(), sup.index()) == Answer::No ? Answer::Yes : Answer::No;
      case NodeKind::Int:
        // Bool literals count as members of Int, matching the "bool in int" case of the inclusion
        // tests.
        return c.kind == KindClass::Int || c.kind == KindClass::Bool ? Answer::Yes : Answer::No;
      case NodeKind::Str:
        return c.kind == KindClass::Str ? Answer::Yes : Answer::No;
      case NodeKind::Float:
        return c.kind == KindClass::Float ? Answer::Yes : Answer::No;
      default:
        return Answer::Unknown;
    }
  }
  // If either constant is not numeric the answer is Unknown. A NaN makes every comparison false,
  // so it also falls through to Unknown.
  Order compare_constants(ir::PoolIndex a, ir::PoolIndex b) override {
    ++questions;
    if (!numeric(a) || !numeric(b)) return Order::Unknown;
    double x = constants[a].number, y = constants[b].number;
    return x < y ? Order::Less : x > y ? Order::Greater : x == y ? Order::Equal : Order::Unknown;
  }
  // Disjoint only when every pair differs: a single equal pair answers No, and a single unknown
  // pair answers Unknown. An empty side answers Yes.
  Answer constant_sets_disjoint(std::span<const ir::PoolIndex> a, std::span<const ir::PoolIndex> b) override {
    ++questions;
    for (ir::PoolIndex x : a)
      for (ir::PoolIndex y : b) {
        Answer d = differ(x, y);
        if (d == Answer::Unknown) return Answer::Unknown;
        if (d == Answer::No) return Answer::No;
      }
    return Answer::Yes;
  }
  Answer no_integer_between(ir::PoolIndex lo, bool lo_strict, ir::PoolIndex hi, bool hi_strict) override {
    ++questions;
    if (!numeric(lo) || !numeric(hi)) return Answer::Unknown;
    double l = constants[lo].number, h = constants[hi].number;
    // Example: lo = 1.5 non-strict gives ceil = 2, and hi = 2 strict gives ceil(2) - 1 = 1. Since
    // 2 > 1, no integer lies between them.
    double least = lo_strict ? std::floor(l) + 1 : std::ceil(l);
    double greatest = hi_strict ? std::ceil(h) - 1 : std::floor(h);
    return least > greatest ? Answer::Yes : Answer::No;
  }
  // Answers Yes when w divides evenly by v, for example 6 and 3. A zero v, or any non-numeric
  // constant, gives Unknown.
  Answer multiple_implies(ir::PoolIndex w, ir::PoolIndex v) override {
    ++questions;
    if (!numeric(w) || !numeric(v) || constants[v].number == 0) return Answer::Unknown;
    return std::fmod(constants[w].number, constants[v].number) == 0 ? Answer::Yes : Answer::No;
  }
  // Pairs (held, wanted) of predicates scripted to imply one another.
  std::vector<std::pair<ir::PoolIndex, ir::PoolIndex>> implied_predicates;
  // Only exact (held, wanted) pairs listed in implied_predicates answer Yes; any other pair is
  // Unknown, never No.
  Answer predicate_implies(ir::PoolIndex held, ir::PoolIndex wanted) override {
    ++questions;
    for (const auto& [h, w] : implied_predicates)
      if (h == held && w == wanted) return Answer::Yes;
    return Answer::Unknown;
  }
  // Any instance of a valid scripted class is taken as inhabited.
  Answer class_inhabited(const ir::Node& node) override {
    ++questions;
    return node.kind() == ir::NodeKind::Instance && valid_class(node.index()) ? Answer::Yes : Answer::Unknown;
  }
  // Class entries and out-of-range indices report Unknown.
  KindClass constant_kind(ir::PoolIndex i) override {
    return valid(i) && !constants[i].is_class ? constants[i].kind : KindClass::Unknown;
  }
  // A builtin Int base also overlaps Bool. Example: builtin Int with k = Bool gives Yes, while
  // builtin Str with k = Int gives No.
  Answer class_kind_overlap(ir::PoolIndex c, KindClass k) override {
    ++questions;
    if (!valid_class(c) || constants[c].builtin == KindClass::Unknown) return Answer::Unknown;
    KindClass b = constants[c].builtin;
    return b == k || (k == KindClass::Bool && b == KindClass::Int) ? Answer::Yes : Answer::No;
  }
  Answer class_kind_overlap_closed(ir::PoolIndex c, KindClass k) override {
    // A valid class with no builtin base answers No at once and counts no question; every other
    // case defers to class_kind_overlap.
    if (valid_class(c) && constants[c].builtin == KindClass::Unknown) return Answer::No;
    return class_kind_overlap(c, k);
  }
  Answer kind_subclass_of(KindClass, ir::PoolIndex c) override {
    ++questions;
    return valid_class(c) ? Answer::No : Answer::Unknown;  // scripted classes extend no builtin type
  }
  Answer constants_differ(ir::PoolIndex a, ir::PoolIndex b) override {
    ++questions;
    return differ(a, b);
  }

 private:
  // Indices are unsigned, so this bound check alone rejects anything past the table.
  bool valid(ir::PoolIndex i) const { return i < constants.size(); }
  bool valid_class(ir::PoolIndex i) const { return valid(i) && constants[i].is_class; }
  bool numeric(ir::PoolIndex i) const {
    return valid(i) && (constants[i].kind == KindClass::Int || constants[i].kind == KindClass::Float ||
                        constants[i].kind == KindClass::Bool);
  }
  // Class entries differ by index alone. Scalars of different kinds always differ, so Int 1 and
  // Bool True differ. Strings compare by text, and everything else compares by number.
  Answer differ(ir::PoolIndex a, ir::PoolIndex b) const {
    if (!valid(a) || !valid(b)) return Answer::Unknown;
    const Constant &x = constants[a], &y = constants[b];
    if (x.is_class || y.is_class) return a == b ? Answer::No : Answer::Yes;
    if (x.kind != y.kind) return Answer::Yes;
    if (x.kind == KindClass::Str) return x.text == y.text ? Answer::No : Answer::Yes;
    return x.number == y.number ? Answer::No : Answer::Yes;  // NaN differs from itself
  }
};

}  // namespace tarnwick::relation::testing
