// The per-build memo of known forms: an open-addressed table keyed by the
// form's address, and the test that a form's arguments make its node the same
// wherever it occurs.
#include "frontend/known_form_memo.hpp"

#include <algorithm>

#include "frontend/classes/read_class.hpp"
#include "frontend/depth_guard.hpp"

namespace tarnwick::frontend {
namespace {

constexpr size_t kFirstCapacity = 16;

// Arguments whose node is the same in every build of this interpreter: the
// constants a pool keys by value or by a permanent identity, and the builtin
// classes, which have nodes of their own.
bool is_leaf(PyObject* argument) {
  return argument == Py_None || argument == Py_Ellipsis || PyUnicode_CheckExact(argument) ||
         PyLong_CheckExact(argument) || PyFloat_CheckExact(argument) || PyBytes_CheckExact(argument) ||
         PyBool_Check(argument) || (PyType_Check(argument) && is_builtin_class(argument));
}

size_t slot_of(PyObject* form, size_t capacity) noexcept {
  const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(form)) >> 4;
  return size_t((bits * 0x9e3779b97f4a7c15ULL) >> 32) & (capacity - 1);
}

}  // namespace

const KnownFormMemo::Entry* KnownFormMemo::entry_of(PyObject* form) const noexcept {
  if (slots_.empty()) return nullptr;
  for (size_t i = slot_of(form, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i] == 0) return nullptr;
    const Entry& entry = entries_[slots_[i] - 1];
    if (entry.form.get() == form) return &entry;
  }
}

bool KnownFormMemo::is_unrebindable(PyObject* form, const TypingNames& names) noexcept {
  return Py_IS_TYPE(form, &Py_GenericAliasType) ||
         Py_IS_TYPE(form, reinterpret_cast<PyTypeObject*>(names.union_type));
}

const ir::Node* KnownFormMemo::node_within_depth(const Entry& entry) noexcept {
  return frontend_depth() + entry.height > kMaxFrontendDepth ? nullptr : &entry.node;
}

const ir::Node* KnownFormMemo::find(PyObject* form, PyObject* origin, PyObject* arguments) const noexcept {
  const Entry* entry = entry_of(form);
  if (!entry || entry->origin.get() != origin || entry->arguments.get() != arguments) return nullptr;
  return node_within_depth(*entry);
}

const ir::Node* KnownFormMemo::find_unrebindable(PyObject* form) const noexcept {
  const Entry* entry = entry_of(form);
  return entry ? node_within_depth(*entry) : nullptr;
}

uint32_t KnownFormMemo::argument_height(PyObject* argument, const TypingNames& names) const noexcept {
  if (is_leaf(argument)) return 1;
  if (!is_unrebindable(argument, names)) return 0;
  const Entry* entry = entry_of(argument);
  return entry ? entry->height + 1 : 0;
}

void KnownFormMemo::remember(PyObject* form, PyObject* origin, PyObject* arguments, const ir::Node& node,
                             const TypingNames& names) {
  uint32_t height = 0;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(arguments); ++i) {
    const uint32_t below = argument_height(PyTuple_GET_ITEM(arguments, i), names);
    if (below == 0) return;
    height = std::max(height, below);
  }
  if (entry_of(form)) return;  // an entry for another origin or arguments stays: later finds read afresh
  if (entries_.empty()) entries_.reserve(kFirstCapacity / 2);
  entries_.push_back(Entry{py::Owned::borrow(form), py::Owned::borrow(origin), py::Owned::borrow(arguments), node, height});
  if (2 * entries_.size() <= slots_.size()) {
    index_entry(uint32_t(entries_.size() - 1));
    return;
  }
  slots_.assign(std::max(kFirstCapacity, 2 * slots_.size()), 0);
  for (size_t position = 0; position < entries_.size(); ++position) index_entry(uint32_t(position));
}

void KnownFormMemo::index_entry(uint32_t position) noexcept {
  size_t i = slot_of(entries_[position].form.get(), slots_.size());
  while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = position + 1;
}

}  // namespace tarnwick::frontend
