// `Dict`: records (declared fields, sorted by name), mappings (catch-all
// clauses of key and value nodes) and their mixtures, on a dict or a dict
// subclass read through the dict's own storage.
//
// Membership is decided by one of two strategies: counting (look each
// declared name up with its interned str, then compare the count found with
// the dict's size), when the dict has no clause or only the open clause;
// otherwise entry-driven (visit each entry once, marking the required fields
// met). Counting reads the leading fields — up to the first that is not a
// scalar kind, all of a record of scalars — from one visit of the entries
// rather than one lookup each, when every key is an exact str: before any
// user code runs, so it finds what the lookups would. A deciding call
// decides a record of scalars by that visit alone, with no counting frame,
// and a record of JSON-shaped nodes natively wherever its values let it
// (native_decision.hpp).
// An explaining walk decides a dict first and explains only a
// non-member, field by field and then entry by entry, starting at the first
// field its decision saw fail: the decision of an enclosing dict decided the
// dicts below it already, and noted how far each failed one got
// (dict_failures.hpp), so no dict is decided again for every level above
// it. A dict that changes size under the check fails, and if it changed so
// that the explanation finds nothing wrong, "mutated_during_validation" is
// reported.
#pragma once

#include "check/walk/context.hpp"
#include "check/walk/py_value.hpp"

namespace tarnwick::check {

bool check_dict(WalkContext& context, const ir::Node& node, const PyValue& value);

}  // namespace tarnwick::check
