// The leaf comparison: pairs no structural rule covers, refuted by kind
// classes and disjointness, else settled by the Oracle.
#include "relation/disjointness.hpp"
#include "relation/rules.hpp"

namespace tarnwick::relation::rules {

using ir::NodeKind;

namespace {

bool holds_empty_collection(const Node& node) {
  return node.kind() == NodeKind::Set ||
         (node.kind() == NodeKind::Sequence && node.prefix().empty() && node.tail());
}

// The sup side is an Instance of `cls`: a builtin class of the sub side's
// values that is no subclass of it refutes the inclusion.
bool outside_instances(const Node& sub, ir::PoolIndex cls, const RelationContext& context) {
  Oracle& oracle = *context.oracle;
  if (sub.kind() == NodeKind::Complement) {
    KindClass excluded = kind_class(sub.inner(), context);
    if (excluded != KindClass::Unknown) {
      bool integers = excluded == KindClass::Bool || excluded == KindClass::Int;
      for (uint8_t k = 0; k <= uint8_t(KindClass::Dict); ++k) {
        auto kind = KindClass(k);
        if (kind == excluded || (integers && (kind == KindClass::Bool || kind == KindClass::Int))) continue;
        if (oracle.kind_subclass_of(kind, cls) == Answer::No) return true;
      }
      return false;
    }
  }
  KindClass kind = kind_class(sub, context);
  return kind != KindClass::Unknown && oracle.kind_subclass_of(kind, cls) == Answer::No;
}

}  // namespace

Relation leaf_comparison(const Node& sub, const Node& sup, const Step& step) {
  const RelationContext& context = step.context;
  if (requires_nonempty(sup) && holds_empty_collection(sub)) return Relation::NotSubset;
  RegionMask sub_mask = region_mask(sub);
  if (sub_mask.exact) {
    KindClass kind = kind_class(sup, context);
    if (kind != KindClass::Unknown && (sub_mask.bits & complement_mask(kind))) return Relation::NotSubset;
  }
  if (sup.kind() == NodeKind::Instance && outside_instances(sub, sup.index(), context)) return Relation::NotSubset;
  if (quick_disjoint(sub, sup, context)) return Relation::NotSubset;
  switch (context.oracle->leaf_relation(sub, sup)) {
    case Answer::No:
      return Relation::NotSubset;
    case Answer::Yes:
      return Relation::Subset;
    default:
      break;
  }
  if (sup.kind() == NodeKind::Refined && step.decide(sub, sup.base()) == Relation::NotSubset)
    return Relation::NotSubset;
  return Relation::Undecided;
}

}  // namespace tarnwick::relation::rules
