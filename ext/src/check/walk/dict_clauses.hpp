// The shapes of a Dict node's catch-all clauses that the record strategies
// decide without walking a clause: none (a closed record), the open clause
// over any key or over str keys (with any value), or anything else.
#pragma once

#include "ir/node.hpp"

namespace tarnwick::check {

enum class Clauses { None, AnyKeyAnyValue, StrKeyAnyValue, Other };

inline Clauses clause_shape(const ir::Node& dict) {
  auto clauses = dict.clauses();
  if (clauses.empty()) return Clauses::None;
  if (clauses.size() > 1 || clauses[0].value.kind() != ir::NodeKind::Anything) return Clauses::Other;
  if (clauses[0].key.kind() == ir::NodeKind::Anything) return Clauses::AnyKeyAnyValue;
  if (clauses[0].key.kind() == ir::NodeKind::Str) return Clauses::StrKeyAnyValue;
  return Clauses::Other;
}

}  // namespace tarnwick::check
