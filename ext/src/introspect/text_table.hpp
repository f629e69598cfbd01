// The texts of a refined `str` node as one automaton: the meet of its
// patterns, its length bounds and the texts that have a UTF-8 form. Walking
// it from the start state to an accepting one, choosing a byte at each step
// among those that can still reach acceptance, spells a member directly,
// with no candidate rejected — the way the strategies build pattern texts.
#pragma once

#include <optional>

#include "descr/text/text_automaton.hpp"
#include "ir/node.hpp"

namespace tarnwick::introspect {

// The automaton of `node`'s texts when `node` is a refined `str` whose
// constraints are only patterns and lengths; absent otherwise, or when a
// pattern or the product passes the automaton caps (text_automaton.hpp).
std::optional<descr::TextRef> text_table(const ir::Node& node);

}  // namespace tarnwick::introspect
