// The second stage's entry points: the descriptor stage, reached through an
// adapter that answers its questions about constants and classes with the
// query's Oracle.
#include "relation/second_stage.hpp"

#include "descr/stage.hpp"

namespace tarnwick::relation {
namespace {

// Describes pooled objects for the descriptor build through the Oracle.
class OracleDescriber final : public descr::Describer {
 public:
  explicit OracleDescriber(Oracle& oracle) : oracle_(oracle) {}

  descr::ConstantDescription describe_constant(ir::PoolIndex index) override {
    ConstantDescription c = oracle_.describe_constant(index);
    descr::ConstantDescription out;
    using From = ConstantDescription::Tag;
    using To = descr::ConstantDescription::Tag;
    switch (c.tag) {
      case From::None: out.tag = To::None; break;
      case From::Bool: out.tag = To::Bool; break;
      case From::Int: out.tag = To::Int; break;
      case From::Float: out.tag = To::Float; break;
      case From::Str: out.tag = To::Str; break;
      case From::Bytes: out.tag = To::Bytes; break;
      case From::Class: out.tag = To::Class; break;
      case From::Absent: out.tag = To::Unknown; break;
    }
    out.boolean = c.boolean;
    out.integer = c.integer;
    out.real = c.real;
    out.bytes = std::move(c.bytes);
    out.cls = converted(c.class_description);
    return out;
  }

  std::optional<descr::ClassDescription> describe_class(ir::PoolIndex index) override {
    std::optional<ClassDescription> c = oracle_.describe_class(index);
    if (!c) return std::nullopt;
    return converted(*c);
  }

 private:
  static descr::ClassDescription converted(const ClassDescription& c) {
    descr::ClassDescription out;
    out.id = c.id;
    out.mro = c.mro;
    out.kind = static_cast<descr::KindClass>(c.builtin);
    // Only a builtin type has the builtin kind with an ancestry of itself and object.
    out.builtin_type = c.builtin_type || (c.builtin != KindClass::Unknown && c.mro.size() == 2);
    out.closed = c.closed;
    return out;
  }

  Oracle& oracle_;
};

Relation relation_of(descr::StageAnswer answer) {
  switch (answer) {
    case descr::StageAnswer::Subset: return Relation::Subset;
    case descr::StageAnswer::NotSubset: return Relation::NotSubset;
    case descr::StageAnswer::Undecided: break;
  }
  return Relation::Undecided;
}

}  // namespace

Relation second_stage_inclusion(const ir::Node& sub, const ir::Node& sup, const RelationContext& context) {
  OracleDescriber describer(*context.oracle);
  return relation_of(descr::descriptor_stage(sub, sup, describer, context.definitions));
}

Relation second_stage_emptiness(const ir::Node& node, const RelationContext& context) {
  OracleDescriber describer(*context.oracle);
  return descr::descriptor_proves_empty(node, describer, context.definitions) ? Relation::Subset : Relation::Undecided;
}

}  // namespace tarnwick::relation
