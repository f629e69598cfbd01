// The descriptor build's questions, answered by the relation Oracle.
#include "relation/oracle_describer.hpp"

namespace tarnwick::relation {

descr::ConstantDescription OracleDescriber::describe_constant(ir::PoolIndex index) {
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
    // An absent constant becomes Unknown on the descriptor side.
    case From::Absent: out.tag = To::Unknown; break;
  }
  out.boolean = c.boolean;
  out.integer = c.integer;
  out.real = c.real;
  // Moved out of the Oracle's local result, which is not used again.
  out.bytes = std::move(c.bytes);
  // Converted whatever the tag, so non-class constants carry a default class description.
  out.cls = converted(c.class_description);
  return out;
}

std::optional<descr::ClassDescription> OracleDescriber::describe_class(ir::PoolIndex index) {
  std::optional<ClassDescription> c = oracle_.describe_class(index);
  // A class the Oracle cannot describe stays undescribed.
  if (!c) return std::nullopt;
  return converted(*c);
}

descr::ClassDescription OracleDescriber::converted(const ClassDescription& c) {
  descr::ClassDescription out;
  out.id = c.id;
  out.mro = c.mro;
  // The cast keeps the numeric value, so both KindClass enums must share one numbering.
  out.kind = static_cast<descr::KindClass>(c.builtin);
  // Only a builtin type has the builtin kind with an ancestry of itself and object.
  out.builtin_type = c.builtin_type || (c.builtin != KindClass::Unknown && c.mro.size() == 2);
  out.closed = c.closed;
  return out;
}

}  // namespace tarnwick::relation
