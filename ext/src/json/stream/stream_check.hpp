// Deciding a JSON document against a stream plan in the scan itself: the
// scanner's events (json/builder.hpp) are checked as they arrive, so a
// member costs one pass over its bytes and builds no tree. A scalar the plan
// does not take by its token alone is checked by the walk, on the same
// parsed value the tree would hold.
//
// The answer is "a member" or "not shown": the check gives up at the first
// event its plan does not accept (a wrong token, a closed record's unknown
// key, a missing required field, a repeated field whose last value the tree
// walk would read, a container with no planned shape, nesting past the
// plan's depth, an integer long enough for the interpreter's digit limit to
// matter) and at malformed text; the caller then asks the tree walk, which
// decides and explains every such document.
#pragma once

#include <string_view>

#include "check/walk/precompute.hpp"
#include "ir/schema.hpp"
#include "json/stream/stream_plan.hpp"

namespace tarnwick::json {

// 1 when `document` is well-formed JSON whose value the plan of `schema`
// accepts, 0 when that is not shown, -1 when a check the walk made raised a
// fatal exception (now set as the current Python error). Throws nothing; a
// failed allocation is "not shown".
int streams_as_member(const ir::Schema& schema, const check::Precompute& precompute, std::string_view document);

}  // namespace tarnwick::json
