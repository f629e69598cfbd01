// The schema of a `Refined` node: its base conjoined with the constraints.
//
// A constraint is evaluated on the Python value a document parses to, so its
// JSON meaning is the set of values for which the Python operation succeeds
// and holds: a numeric bound or divisor holds for some numbers and for the
// bools that compare (as 0 and 1) the right way, and fails for text, null,
// arrays and objects (the comparison raises); a length bound holds for
// strings (in code points), arrays and objects; a pattern for strings. Each
// constraint is written as one branch per value class it can hold for, and
// the branches are cut down to the classes the base admits. A predicate, a
// bound that is not an int or a float, and a fractional divisor have no
// exact form.
#pragma once

#include "export/exporter.hpp"

namespace tarnwick::schema_export {

py::Owned refined_schema(Exporter& exporter, const ir::Node& refined);

}  // namespace tarnwick::schema_export
