// `KnownFormMemo`: the nodes of the known forms (`known_forms.hpp`) already
// read in one build, found again by the identity of the form object. A
// schema often names one form object in several places (`Optional[int]` and
// `Literal[...]` are one object wherever they are written, and a form kept in
// a variable is shared by every field that names it); after the first
// reading, each is the node the first one made, without reading the
// arguments or building the union again.
//
// Only forms whose node cannot depend on where they occur are kept: those
// whose arguments are all leaves (constants of exact builtin scalar types,
// None, the Ellipsis, builtin classes) or forms of unrebindable builtin
// types that this memo kept already. Each entry holds strong references to
// the form, its origin and its argument tuple, so no address can pass to
// another object while the build lasts. A builtin generic alias or an
// `X | Y` union cannot rebind its origin or arguments, so it is found by its
// identity alone, before they are read; a typing alias whose `__origin__` or
// `__args__` was rebound is read afresh. The memo belongs to one
// `BuildContext`, which one thread owns: it needs no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/typing_names.hpp"
#include "ir/node.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::frontend {

class KnownFormMemo {
 public:
  // The node kept for `form` read from `origin` and `arguments`, provided its
  // arguments fit under the frontend's depth bound from the current depth;
  // null otherwise (the caller reads the form, and refuses as it would).
  const ir::Node* find(PyObject* form, PyObject* origin, PyObject* arguments) const noexcept;
  // The same for a form of a type whose origin and arguments cannot be
  // rebound (a builtin generic alias, an `X | Y` union): an entry for the
  // object was read from the origin and arguments it still has.
  const ir::Node* find_unrebindable(PyObject* form) const noexcept;

  // Keeps `node` as the reading of `form` when each of `arguments` is a leaf
  // or a form kept here; otherwise keeps nothing. Never raises.
  void remember(PyObject* form, PyObject* origin, PyObject* arguments, const ir::Node& node,
                const TypingNames& names);

  // Whether `form` is of a type whose origin and arguments cannot be rebound.
  static bool is_unrebindable(PyObject* form, const TypingNames& names) noexcept;

 private:
  struct Entry {
    py::Owned form;
    py::Owned origin;
    py::Owned arguments;
    ir::Node node;
    uint32_t height = 0;  // the build_node levels its reading descends below the form
  };

  const Entry* entry_of(PyObject* form) const noexcept;
  // The entry's node when its reading fits under the depth bound from here.
  static const ir::Node* node_within_depth(const Entry& entry) noexcept;
  // The levels below a kept argument: 1 for a leaf, one more than its entry's
  // for a kept form; 0 when the argument is neither.
  uint32_t argument_height(PyObject* argument, const TypingNames& names) const noexcept;
  // Places entry `position` in the slot table, which must have a free slot.
  void index_entry(uint32_t position) noexcept;

  std::vector<Entry> entries_;  // in the order they were kept
  // Open addressing by the form's address: 1 + the position of an entry in
  // `entries_`, 0 for a free slot; at most half full.
  std::vector<uint32_t> slots_;
};

}  // namespace tarnwick::frontend
