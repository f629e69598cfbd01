// Sequences: position-wise inclusion of two sequences of one kind, and
// `tuple_cover`, which decides a fixed tuple against a union of fixed tuples
// by splitting off, position by position, the part the first fitting shape
// does not cover.
#include <optional>

#include "ir/constructors.hpp"
#include "ir/order.hpp"
#include "relation/disjointness.hpp"
#include "relation/emptiness.hpp"
#include "relation/rules.hpp"

namespace tarnwick::relation::rules {

namespace {

// Decides pairs in order, reusing the answer when a pair equals the last one.
class PairMemo {
 public:
  // Remembers only the most recent pair and its answer, so a run of structurally equal pairs is
  // decided once, while alternating pairs are each decided afresh. The stored pointers must
  // outlive the memo; here they point into the two sequences being compared.
  explicit PairMemo(const Step& step) : step_(step) {}
  Relation decide(const Node& sub, const Node& sup) {
    if (last_sub_ && ir::structurally_equal(*last_sub_, sub) && ir::structurally_equal(*last_sup_, sup))
      return last_;
    last_ = step_.decide(sub, sup);
    last_sub_ = &sub;
    last_sup_ = &sup;
    return last_;
  }

 private:
  const Step& step_;
  const Node* last_sub_ = nullptr;
  const Node* last_sup_ = nullptr;
  Relation last_ = Relation::Undecided;
};

}  // namespace

// `c` counts the items of the narrower prefix and `m` the slots of the wider prefix. A tail admits
// any number of further items, and a null or empty tail means the sequence has a fixed length.
Relation sequence_rule(const Node& sub, const Node& sup, const Step& step) {
  std::span<const Node> items = sub.prefix();
  std::span<const Node> slots = sup.prefix();
  const Node* tail = sub.tail();
  const Node* sup_tail = sup.tail();
  size_t c = items.size(), m = slots.size();
  // A missing tail counts as empty (Subset), which is what makes `sub` a fixed-length sequence
  // below.
  Relation tail_empty = tail ? emptiness_of(*tail, step.context) : Relation::Subset;
  // A length-`c` member of `sub` is shorter than any member of `sup`, so the items are not
  // examined.
  if (c < m) return Relation::NotSubset;

  PairMemo memo(step);
  auto compare_prefix = [&]() {
    bool undecided = false;
    for (size_t j = 0; j < c; ++j) {
      // Positions past `sup`'s prefix are compared with its tail. Every path reaching here with `c
      // > m` has a non-null `sup_tail`: the unbounded branch returned when it was null, and the
      // fixed branch returned when `c != m`.
      Relation r = memo.decide(items[j], j < m ? slots[j] : *sup_tail);
      if (r == Relation::NotSubset) return r;
      if (r == Relation::Undecided) undecided = true;
    }
    return undecided ? Relation::Undecided : Relation::Subset;
  };

  if (tail && tail_empty != Relation::Subset) {  // arbitrarily long sequences
    // A bounded `sup` cannot hold arbitrarily long members. This counts as a refutation only when
    // the tail is proved inhabited.
    if (!sup_tail) return tail_empty == Relation::NotSubset ? Relation::NotSubset : Relation::Undecided;
    Relation r = compare_prefix();
    if (r != Relation::Subset) return r;
    // Tail items of `sub` sit at positions `c` or later, which is at least `m`, so `sup`'s tail
    // must cover them.
    return memo.decide(*tail, *sup_tail);
  }
  // For example, `(int, int)` against `(int)`: `c` = 2 and `m` = 1 with no `sup` tail, so the
  // answer is NotSubset.
  if (c != m && !sup_tail) return Relation::NotSubset;
  // Here `c >= m`, so `c == 0` means both sides hold only the empty sequence.
  if (c == 0) return Relation::Subset;
  return compare_prefix();
}

Relation tuple_cover(std::vector<Node> items, std::span<const std::span<const Node>> shapes, const Step& step) {
  const RelationContext& context = step.context;
  // One budget unit and one nesting level per call, including each recursive split; running out of
  // either yields Undecided.
  if (!context.spend()) return Relation::Undecided;
  NestingGuard guard(*context.state);
  if (!guard.entered()) return Relation::Undecided;

  std::vector<Relation> inhabited(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    inhabited[i] = emptiness_of(items[i], context);
    // One empty item makes the whole product empty, and so trivially covered.
    if (inhabited[i] == Relation::Subset) return Relation::Subset;
  }
  for (size_t s = 0; s < shapes.size(); ++s) {
    std::span<const Node> shape = shapes[s];
    bool skipped = false;
    // A shape disjoint from the product at any position covers none of it.
    for (size_t i = 0; i < items.size() && !skipped; ++i) skipped = provably_disjoint(items[i], shape[i], context);
    if (skipped) continue;
    std::span<const std::span<const Node>> rest = shapes.subspan(s + 1);
    for (size_t i = 0; i < items.size(); ++i) {
      Relation r = step.decide(items[i], shape[i]);
      if (r == Relation::Subset) continue;
      std::vector<Node> outside = items;
      // The product minus this shape is the union, over positions, of the product with position
      // `i` replaced by `items[i]` minus `shape[i]`. Each such part must be covered by the later
      // shapes alone. For `(A, B)` against `(A', B')`, the first part is `(A∖A', B)`.
      outside[i] = ir::meet({items[i], ir::complement_node(shape[i])}, context.definitions);
      Relation covered = tuple_cover(std::move(outside), rest, step);
      if (covered == Relation::Subset) continue;
      // A refutation needs both a proved gap at position `i` and a proved uncovered remainder; any
      // other mix is Undecided.
      return covered == Relation::NotSubset && r == Relation::NotSubset ? Relation::NotSubset : Relation::Undecided;
    }
    return Relation::Subset;
  }
  // No shape overlaps the product, so it is uncovered exactly when it is inhabited; that requires
  // every item to be proved inhabited.
  for (Relation r : inhabited)
    if (r != Relation::NotSubset) return Relation::Undecided;
  return Relation::NotSubset;
}

}  // namespace tarnwick::relation::rules
