// `read_metadata`: the constraints one `Annotated` metadata item describes.
// A class adds nothing; a pattern marker adds a `Regex`; bounds (`ge`, `gt`,
// `le`, `lt`), lengths (`min_length`, `max_length`) and `multiple_of` add one
// constraint each; a callable item, or a callable `func`, adds a
// `Predicate`. An item that adds none of these may be a group of markers,
// read member by member (at most 8 groups deep); a marker of the
// `annotated_types` package that adds nothing (other than `DocInfo`) is one
// this system cannot check and is refused rather than ignored; anything else
// (a description string, another library's object) is ignored.
#pragma once

#include <vector>

#include "frontend/build_context.hpp"
#include "ir/node.hpp"

namespace tarnwick::frontend {

// Adds the item's constraints; false with the refusal or the interpreter's
// exception set. `depth` is 0 for a metadata item, one more per group.
bool read_metadata(PyObject* item, std::vector<ir::Constraint>& constraints, BuildContext& context,
                   int depth);

}  // namespace tarnwick::frontend
