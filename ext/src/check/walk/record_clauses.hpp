// `RecordClauses`: the shape of a dict node's catch-all clauses, as the
// record strategies care about it: none (a closed record), the open clause
// admitting any entry, the one admitting any entry with a str key, or any
// other. Read per dict check, and kept with a record's precomputed keys.
#pragma once

#include <cstdint>

#include "ir/node.hpp"

namespace tarnwick::check {

enum class RecordClauses : uint8_t { None, AnyKeyAnyValue, StrKeyAnyValue, Other };

inline RecordClauses clause_shape(const ir::Node& dict) {
  using ir::NodeKind;
  auto clauses = dict.clauses();
  if (clauses.empty()) return RecordClauses::None;
  if (clauses.size() > 1 || clauses[0].value.kind() != NodeKind::Anything) return RecordClauses::Other;
  if (clauses[0].key.kind() == NodeKind::Anything) return RecordClauses::AnyKeyAnyValue;
  if (clauses[0].key.kind() == NodeKind::Str) return RecordClauses::StrKeyAnyValue;
  return RecordClauses::Other;
}

}  // namespace tarnwick::check
