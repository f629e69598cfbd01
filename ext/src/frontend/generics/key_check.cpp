// The map-key check over the key node, with an explicit work list.
#include "frontend/generics/key_check.hpp"

#include <vector>

#include "frontend/refusal.hpp"

namespace tarnwick::frontend {

bool is_plain_key(const ir::Node& key) {
  // An explicit work list replaces recursion, so a deeply nested key cannot exhaust the C stack.
  // Visiting order does not matter, because the first constrained Refined node ends the check.
  std::vector<const ir::Node*> pending{&key};
  while (!pending.empty()) {
    const ir::Node* node = pending.back();
    pending.pop_back();
    switch (node->kind()) {
      case ir::NodeKind::Complement:
        pending.push_back(&node->inner());
        break;
      case ir::NodeKind::Union:
      case ir::NodeKind::Intersection:
        for (const ir::Node& member : node->members()) pending.push_back(&member);
        break;
      case ir::NodeKind::Refined:
        // A Refined node with an empty constraint list counts as plain, and the nodes beneath it
        // are not inspected.
        if (!node->constraints().empty()) return false;
        break;
      // Every other kind ends the walk on that path, including the scalars.
      default:
        break;
    }
  }
  return true;
}

std::nullopt_t refuse_refined_key(PyObject* written_key) {
  // For dict[constr, V] this quotes the key, then explains which key or Literal forms to write
  // instead.
  return refuse_quoting(
      written_key,
      " narrows the keys it governs, and a map key must be a key type or a Literal: write "
      "dict[str, V] to key every string, or dict[Literal[\"a\"], V] (or {\"a\": V}) to key one. "
      "To constrain the keys themselves, check them beside the mapping rather than inside it");
}

}  // namespace tarnwick::frontend
