// Deciding JSON-shaped Python values (records, and the lists and unions
// around them) with no call into the interpreter: the values `json.loads`
// makes (exact dicts with str keys, lists, str, int, float, bool, None)
// against the nodes such data is checked with (scalar kinds, literals,
// unions, intersections, complements, refinements by length, bound and
// pattern, sequences and records), run over the steps compiled for them
// (native_plan.hpp).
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

#include "check/walk/context.hpp"
#include "check/walk/native_plan.hpp"

namespace tarnwick::check {

// 1 member, 0 not a member, -1 undecided here (the walk decides). `record`
// is the step of a Dict node (native_plan.hpp), `object` a dict; the call
// decides, it never explains.
int decide_record_natively(WalkContext& context, const NativeStep& record, PyObject* object);

// The same for any step: a validator whose root the decision covers (a list
// of records, say) is decided in one call, with no dispatch per item.
int decide_natively(WalkContext& context, const NativeStep& step, PyObject* object);

}  // namespace tarnwick::check
