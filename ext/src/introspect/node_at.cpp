// Following a position down the term: each step picks the child with that
// number, counted in the order for_each_child visits children.
#include "introspect/node_at.hpp"

namespace tarnwick::introspect {
namespace {

const ir::Node* child(const ir::Node& node, uint64_t number) {
  const ir::Node* found = nullptr;
  uint64_t seen = 0;
  ir::for_each_child(node, [&](const ir::Node& item) {
    if (seen++ == number) found = &item;
  });
  return found;
}

}  // namespace

const ir::Node* node_at(const ir::Schema& schema, const Position& position) {
  const ir::Node* node = &schema.root;
  if (position.definition) {
    if (*position.definition >= schema.definitions.size()) return nullptr;
    node = &schema.definitions[*position.definition];
  }
  for (uint64_t number : position.path) {
    node = child(*node, number);
    if (!node) return nullptr;
  }
  return node;
}

}  // namespace tarnwick::introspect
