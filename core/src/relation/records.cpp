// Records and objects. A record is included in another when every field the
// wider one declares is matched (present where required, each value
// included), every field only the narrower one declares fits a catch-all
// clause of the wider one (or can never be present), and its clauses are
// matched clause by clause. Objects compare attribute by attribute.
#include "ir/order.hpp"
#include "relation/emptiness.hpp"
#include "relation/rules.hpp"

namespace tarnwick::relation::rules {

using ir::Field;
using ir::NodeKind;

namespace {

// Finds fields by name; when both lists are sorted, successive lookups walk
// forward from the last match.
class FieldFinder {
 public:
  explicit FieldFinder(std::span<const Field> fields) : fields_(fields) {}
  const Field* find(std::string_view name) {
    for (size_t step = 0; step < fields_.size(); ++step) {
      size_t i = (cursor_ + step) % fields_.size();
      if (fields_[i].name_view() == name) {
        cursor_ = i + 1;
        return &fields_[i];
      }
    }
    return nullptr;
  }

 private:
  std::span<const Field> fields_;
  size_t cursor_ = 0;
};

bool any_name_key(const Node& key) { return key.kind() == NodeKind::Anything || key.kind() == NodeKind::Str; }

// Whether a clause key can hold a field name: Yes for any text, No for keys
// whose values are never text, Unknown otherwise.
Answer key_holds_names(const Node& key, const RelationContext& context) {
  if (any_name_key(key)) return Answer::Yes;
  switch (refined_base(key).kind()) {
    case NodeKind::NoneType:
    case NodeKind::Bool:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Bytes:
    case NodeKind::Sequence:
    case NodeKind::Set:
    case NodeKind::Dict:
      return Answer::No;
    case NodeKind::Literal: {
      KindClass kind = context.oracle->constant_kind(refined_base(key).index());
      return kind == KindClass::Str || kind == KindClass::Unknown ? Answer::Unknown : Answer::No;
    }
    default:
      return Answer::Unknown;
  }
}

struct Phase {
  bool refuted = false;
  bool undecided = false;
};

// An optional field of the sup side the sub side does not declare: the
// sub side's clauses that can hold its name must give it a fitting value.
void absent_optional(const Field& wanted, const Node& sub, Phase& phase, const Step& step) {
  for (const ir::Clause& clause : sub.clauses()) {
    Answer holds = key_holds_names(clause.key, step.context);
    if (holds == Answer::No) continue;
    Relation r = step.decide(clause.value, wanted.node);
    if (r == Relation::Subset) continue;
    if (holds == Answer::Yes && r == Relation::NotSubset) {
      phase.refuted = true;
      return;
    }
    phase.undecided = true;
  }
}

Phase declared_fields(const Node& sub, const Node& sup, const Step& step) {
  Phase phase;
  FieldFinder finder(sub.fields());
  const Node* last_sub = nullptr;
  const Node* last_sup = nullptr;
  Relation last = Relation::Undecided;
  for (const Field& wanted : sup.fields()) {
    const Field* found = finder.find(wanted.name_view());
    if (!found) {
      if (wanted.required) {
        phase.refuted = true;
        return phase;
      }
      absent_optional(wanted, sub, phase, step);
      if (phase.refuted) return phase;
      continue;
    }
    Relation r;
    if (last_sub && ir::structurally_equal(*last_sub, found->node) && ir::structurally_equal(*last_sup, wanted.node)) {
      r = last;
    } else {
      r = step.decide(found->node, wanted.node);
      last_sub = &found->node, last_sup = &wanted.node, last = r;
    }
    if (r == Relation::Subset && wanted.required && !found->required) r = Relation::NotSubset;
    if (r == Relation::NotSubset) {
      phase.refuted = true;
      return phase;
    }
    if (r == Relation::Undecided) phase.undecided = true;
  }
  return phase;
}

Phase extra_fields(const Node& sub, const Node& sup, const Step& step) {
  Phase phase;
  FieldFinder finder(sup.fields());
  bool other_keys = false;
  for (const ir::Clause& clause : sup.clauses()) other_keys = other_keys || !any_name_key(clause.key);
  for (const Field& extra : sub.fields()) {
    if (finder.find(extra.name_view())) continue;
    bool covered = false, tried_undecided = false;
    for (const ir::Clause& clause : sup.clauses()) {
      if (!any_name_key(clause.key)) continue;
      Relation r = step.decide(extra.node, clause.value);
      if (r == Relation::Subset) {
        covered = true;
        break;
      }
      if (r == Relation::Undecided) tried_undecided = true;
    }
    if (covered) continue;
    if (other_keys || tried_undecided) {
      phase.undecided = true;
      continue;
    }
    Relation empty = emptiness_of(extra.node, step.context);
    if (empty == Relation::Subset) continue;
    if (empty == Relation::NotSubset) {
      phase.refuted = true;
      return phase;
    }
    phase.undecided = true;
  }
  return phase;
}

bool clauses_matched(const Node& sub, const Node& sup, const Step& step) {
  for (const ir::Clause& clause : sub.clauses()) {
    bool matched = false;
    for (const ir::Clause& wider : sup.clauses()) {
      if (step.decide(clause.key, wider.key) == Relation::Subset &&
          step.decide(clause.value, wider.value) == Relation::Subset) {
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace

Relation record_rule(const Node& sub, const Node& sup, const Step& step) {
  Phase declared = declared_fields(sub, sup, step);
  Phase extra = extra_fields(sub, sup, step);
  bool clauses = clauses_matched(sub, sup, step);
  if (declared.refuted || extra.refuted) return Relation::NotSubset;
  if (declared.undecided || extra.undecided || !clauses) return Relation::Undecided;
  return Relation::Subset;
}

Relation attribute_rule(const Node& sub, const Node& sup, const Step& step) {
  FieldFinder finder(sub.attributes());
  bool undecided = false;
  for (const Field& wanted : sup.attributes()) {
    const Field* found = finder.find(wanted.name_view());
    if (!found || (wanted.required && !found->required)) return Relation::NotSubset;
    Relation r = step.decide(found->node, wanted.node);
    if (r == Relation::NotSubset) return r;
    if (r == Relation::Undecided) undecided = true;
  }
  return undecided ? Relation::Undecided : Relation::Subset;
}

}  // namespace tarnwick::relation::rules
