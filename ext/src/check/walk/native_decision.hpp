// Deciding JSON-shaped Python values (records, and the lists and unions
// around them) with no call into the interpreter: the values `json.loads`
// makes (exact dicts with str keys, lists, str, int, float, bool, None)
// against the nodes such data is checked with (scalar kinds, literals,
// unions, intersections, complements, refinements by length, bound and
// pattern, sequences and records).
//
// The walk visits such a record through lookups and a dispatch per node;
// this decision visits each dict's entries once, holds each field's value,
// and decides the fields in field order, exactly as the walk's counting
// does. It answers only where the walk's answer cannot differ: every test it
// makes is a type flag, a native comparison or the compiled pattern, so no
// user code runs and nothing the walk would have run is skipped. Anything
// else (a subclass's value where a bound or a literal needs it, a key that
// is not an exact str, a class, a predicate, a back edge, a divisor, more
// nesting than it takes on) leaves the whole decision to the walk, which
// then starts from the beginning with nothing consumed.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "check/walk/context.hpp"
#include "ir/node.hpp"

namespace tarnwick::check {

// 1 member, 0 not a member, -1 undecided here (the walk decides). `dict` is
// a Dict node, `keys` its record keys (precompute.hpp), `object` a dict;
// the call decides, it never explains.
int decide_record_natively(WalkContext& context, const ir::Node& dict, const RecordKeys& keys, PyObject* object);

// The same for any node: a validator whose root the decision covers (a list
// of records, say) is decided in one call, with no dispatch per item.
int decide_natively(WalkContext& context, const ir::Node& node, PyObject* object);

// Which nodes are of the kinds the native decision covers, below them
// included; the precompute marks a record's keys `native` with it. Each
// shared payload is judged once, and a node nested deeper than the decision
// goes counts as not covered, so judging a whole schema is linear in its size.
class NativeCoverage {
 public:
  bool covers(const ir::Node& node);

 private:
  bool covers(const ir::Node& node, uint32_t levels);

  std::map<std::pair<const void*, const void*>, bool> judged_;
};

}  // namespace tarnwick::check
