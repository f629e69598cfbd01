// Deciding a JSON document against a stream plan in the scan itself: the
// scanner's events (json/builder.hpp) are checked as they arrive, so a
// member costs one pass over its bytes and builds no tree.
//
// The answer is "a member" or "not shown": the check gives up at the first
// event its plan does not accept (a wrong token, a closed record's unknown
// key, a missing required field, a repeated field whose last value the tree
// walk would read, nesting past the plan's depth, an integer long enough for
// the interpreter's digit limit to matter) and at malformed text; the caller
// then asks the tree walk, which decides and explains every such document.
#pragma once

#include <string_view>

#include "json/stream/stream_plan.hpp"

namespace tarnwick::json {

// True when `document` is well-formed JSON whose value the plan accepts.
// Throws nothing; a failed allocation is "not shown".
bool streams_as_member(const StreamPlan& plan, std::string_view document) noexcept;

}  // namespace tarnwick::json
