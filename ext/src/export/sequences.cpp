// List sequences as array keywords (see sequences.hpp).
#include "export/sequences.hpp"

#include <utility>
#include <vector>

#include "export/schema_dicts.hpp"

namespace tarnwick::schema_export {

py::Owned sequence_schema(Exporter& exporter, const ir::Node& sequence) {
  // Tuples match no document.
  if (sequence.is_tuple()) return never();
  std::vector<py::Owned> prefix;
  for (const ir::Node& item : sequence.prefix()) {
    prefix.push_back(exporter.node(item));
    if (!prefix.back()) return py::Owned();
    if (is_never(prefix.back().get())) return never();  // the position must be filled
  }
  // The number of fixed positions, which is also the least length of a matching array.
  const Py_ssize_t length = static_cast<Py_ssize_t>(prefix.size());
  auto count = [](Py_ssize_t n) { return py::Owned::steal(PyLong_FromSsize_t(n)); };
  py::Owned schema = keywords({{"type", text("array")}});
  if (!schema) return schema;
  if (length > 0 && !set_keyword(schema.get(), "prefixItems", list_of(std::move(prefix)))) return py::Owned();
  // A tail's schema applies to positions after the prefix, and a true tail is left out as
  // unconstrained. Without a tail, maxItems caps the array at the prefix, so two items give
  // {"type":"array","prefixItems":[...],"maxItems":2,"minItems":2}.
  if (const ir::Node* tail = sequence.tail()) {
    py::Owned items = exporter.node(*tail);
    if (!items) return items;
    if (!is_always(items.get()) && !set_keyword(schema.get(), "items", std::move(items))) return py::Owned();
  } else if (!set_keyword(schema.get(), "maxItems", count(length))) {
    return py::Owned();
  }
  // An empty prefix sets no minItems, since zero would add nothing.
  if (length > 0 && !set_keyword(schema.get(), "minItems", count(length))) return py::Owned();
  return schema;
}

}  // namespace tarnwick::schema_export
