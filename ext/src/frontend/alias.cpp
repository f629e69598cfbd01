// Alias expansion with the per-thread alias stack and the fixpoint tie.
#include "frontend/alias.hpp"

#include <utility>
#include <vector>

#include "frontend/build_node.hpp"
#include "frontend/refusal.hpp"
#include "frontend/typing_names.hpp"
#include "ir/recursion.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

struct AliasEntry {
  py::Owned alias;  // compared by identity
  ir::PlaceholderId id;
  bool used;
};

// The aliases whose expansion is in progress on this thread.
thread_local std::vector<AliasEntry> alias_stack;

AliasEntry* find_entry(PyObject* alias) {
  for (AliasEntry& entry : alias_stack)
    if (entry.alias.get() == alias) return &entry;
  return nullptr;
}

// Pushes an entry for the alias and pops it on every way out of the scope.
class ExpansionScope {
 public:
  explicit ExpansionScope(PyObject* alias) : id_(ir::draw_placeholder_id()) {
    alias_stack.push_back(AliasEntry{py::Owned::borrow(alias), id_, false});
  }
  ~ExpansionScope() { alias_stack.pop_back(); }
  ExpansionScope(const ExpansionScope&) = delete;
  ExpansionScope& operator=(const ExpansionScope&) = delete;

  ir::PlaceholderId id() const noexcept { return id_; }
  // Read before the scope ends: whether the value named the alias.
  bool used() const noexcept { return alias_stack.back().used; }

 private:
  ir::PlaceholderId id_;
};

}  // namespace

std::optional<ir::Node> expand_alias(PyObject* alias, BuildContext& context) {
  if (AliasEntry* entry = find_entry(alias)) {
    entry->used = true;
    return ir::Node::placeholder(entry->id);
  }
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;

  ExpansionScope scope(alias);
  py::Owned value = py::Owned::steal(PyObject_GetAttr(alias, names->value_name));
  if (!value) return std::nullopt;
  std::optional<ir::Node> body = build_node(value.get(), context);
  if (!body || !scope.used()) return body;

  std::optional<ir::Node> edge = ir::tie(context.definitions, scope.id(), std::move(*body));
  if (!edge) return raise_message(PyExc_ValueError, ir::kAliasNotContractive);
  return edge;
}

}  // namespace tarnwick::frontend
