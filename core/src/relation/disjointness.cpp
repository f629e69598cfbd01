// Quick and provable disjointness.
#include "relation/disjointness.hpp"

#include "ir/constructors.hpp"
#include "relation/emptiness.hpp"

namespace tarnwick::relation {

using ir::Node;
using ir::NodeKind;

namespace {

// The element of a homogeneous collection: a Set's element, or the tail of a
// sequence without prefix.
const Node* homogeneous_element(const Node& node) {
  // Refinements are looked through, so a length-limited Set still yields its element.
  const Node& base = refined_base(node);
  if (base.kind() == NodeKind::Set) return &base.element();
  // A sequence with a prefix is not homogeneous. A sequence without a tail gives null here too.
  if (base.kind() == NodeKind::Sequence && base.prefix().empty()) return base.tail();
  return nullptr;
}

// An Instance side against a known kind class: disjoint when the Oracle says
// the class's instances are never of that kind.
bool instance_outside(const Node& node, KindClass known, const RelationContext& context) {
  const Node& base = refined_base(node);
  return base.kind() == NodeKind::Instance && known != KindClass::Unknown &&
         context.oracle->class_kind_overlap(base.index(), known) == Answer::No;
}

bool disjoint_by_kind(const Node& a, const Node& b, const RelationContext& context) {
  KindClass g = kind_class(a, context);
  KindClass h = kind_class(b, context);
  // When one side requires nonempty and a kind is known, an Instance of unknown kind is tested
  // against the other side's kind, and two sides of the same kind compare their elements.
  if ((requires_nonempty(a) || requires_nonempty(b)) &&
      (g != KindClass::Unknown || h != KindClass::Unknown)) {
    if (g == KindClass::Unknown && refined_base(a).kind() == NodeKind::Instance)
      return instance_outside(a, h, context);
    if (h == KindClass::Unknown && refined_base(b).kind() == NodeKind::Instance)
      return instance_outside(b, g, context);
    if (g == h) {
      const Node* x = homogeneous_element(a);
      const Node* y = homogeneous_element(b);
      if (x && y) return quick_disjoint(*x, *y, context);
    }
  }
  // With one kind unknown, only an Instance on that side can be ruled out.
  if (g == KindClass::Unknown) return instance_outside(a, h, context);
  if (h == KindClass::Unknown) return instance_outside(b, g, context);
  if (g == h) return false;
  // Int and Bool are treated as overlapping; every other pair of distinct known classes is
  // disjoint.
  bool integers = (g == KindClass::Int || g == KindClass::Bool) && (h == KindClass::Int || h == KindClass::Bool);
  return !integers;
}

}  // namespace

bool quick_disjoint(const Node& a, const Node& b, const RelationContext& context) {
  // Nothing holds no value, so it is disjoint from anything, itself included.
  if (a.kind() == NodeKind::Nothing || b.kind() == NodeKind::Nothing) return true;
  std::vector<ir::PoolIndex> left, right;
  if (literal_list(a, left) && literal_list(b, right)) {
    Answer answer = context.oracle->constant_sets_disjoint(left, right);
    // An Unknown answer from the Oracle falls through to the structural tests.
    if (answer != Answer::Unknown) return answer == Answer::Yes;
  }
  // A union is disjoint only when each member is. The left union is split first, so a union
  // against a Literal reaches the literal test member by member.
  if (a.kind() == NodeKind::Union) {
    for (const Node& member : a.members())
      if (!quick_disjoint(member, b, context)) return false;
    return true;
  }
  if (a.kind() == NodeKind::Literal && b.kind() == NodeKind::Literal)
    return context.oracle->constants_differ(a.index(), b.index()) == Answer::Yes;
  if (b.kind() == NodeKind::Union) {
    for (const Node& member : b.members())
      if (!quick_disjoint(a, member, context)) return false;
    return true;
  }
  return disjoint_by_kind(a, b, context);
}

bool provably_disjoint(const Node& a, const Node& b, const RelationContext& context) {
  // The free test runs first. Only after it fails is the meet built and its emptiness decided,
  // which spends budget; a Subset verdict there means the meet is empty.
  if (quick_disjoint(a, b, context)) return true;
  Node both = ir::meet({a, b}, context.definitions);
  return emptiness_of(both, context) == Relation::Subset;
}

}  // namespace tarnwick::relation
