// Reading a list literal from a snapshot of its items, so a spec whose
// reading runs user code that changes the list cannot disturb the scan.
#include "frontend/generics/list_literal.hpp"

#include <utility>
#include <vector>

#include "frontend/build_node.hpp"
#include "frontend/generics/shapes.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {

std::optional<ir::Node> read_list_literal(PyObject* list, BuildContext& context) {
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  py::Owned items = py::Owned::steal(PyList_AsTuple(list));
  if (!items) return std::nullopt;
  Py_ssize_t count = PyTuple_GET_SIZE(items.get());
  bool repeats = count >= 2 && PyTuple_GET_ITEM(items.get(), count - 1) == names->ellipsis;
  Py_ssize_t written = repeats ? count - 1 : count;

  std::vector<ir::Node> nodes;
  nodes.reserve(size_t(written));
  for (Py_ssize_t i = 0; i < written; ++i) {
    PyObject* item = PyTuple_GET_ITEM(items.get(), i);
    if (item == names->ellipsis) return refuse("`...` may appear only as the last element of a list schema");
    std::optional<ir::Node> node = build_node(item, context);
    if (!node) return std::nullopt;
    nodes.push_back(std::move(*node));
  }
  // One item, with or without a trailing `...`, is the repeating element.
  if (count == 1 || repeats) {
    ir::Node tail = std::move(nodes.back());
    nodes.pop_back();
    return sequence_node(false, std::move(nodes), std::move(tail));
  }
  return sequence_node(false, std::move(nodes), std::nullopt);
}

}  // namespace tarnwick::frontend
