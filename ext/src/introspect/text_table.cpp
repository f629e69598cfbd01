// Meeting a refined str node's patterns and lengths into one automaton with
// the descriptor stage's text constructions.
#include "introspect/text_table.hpp"

#include <algorithm>

#include "descr/text/text_sources.hpp"

namespace tarnwick::introspect {

// Starts from every text with a UTF-8 form and narrows it by each pattern in turn. Length bounds
// are added once at the end. Any other constraint kind, such as ge or predicate, makes the node
// unsupported.
std::optional<descr::TextRef> text_table(const ir::Node& node) {
  if (node.kind() != ir::NodeKind::Refined || node.base().kind() != ir::NodeKind::Str) return std::nullopt;
  descr::TextRef texts = descr::encodable_text_universe();
  uint64_t at_least = 0;
  std::optional<uint64_t> at_most;
  for (const ir::Constraint& constraint : node.constraints()) {
    switch (constraint.kind) {
      case ir::ConstraintKind::MinLen:
        // Several bounds of one kind reduce to the tightest: min_length 2 and min_length 5 give 5,
        // and max_length 10 and max_length 3 give 3.
        at_least = std::max(at_least, constraint.value);
        break;
      case ir::ConstraintKind::MaxLen:
        at_most = at_most ? std::min(*at_most, constraint.value) : constraint.value;
        break;
      case ir::ConstraintKind::Regex: {
        std::optional<descr::TextRef> pattern =
            descr::pattern_automaton(ir::view(constraint.pattern), descr::TextKind::Str);
        // An absent result, whether the pattern cannot be built or the meet passes the caps, gives
        // up on the whole node rather than dropping that one constraint.
        if (!pattern) return std::nullopt;
        std::optional<descr::TextRef> met = descr::meet(texts, *pattern);
        if (!met) return std::nullopt;
        texts = *met;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // With no lower bound above zero and no upper bound there is nothing to restrict, so the length
  // automaton is skipped.
  if (at_least > 0 || at_most) {
    std::optional<descr::TextRef> lengths = descr::length_automaton(descr::TextKind::Str, at_least, at_most);
    if (!lengths) return std::nullopt;
    std::optional<descr::TextRef> met = descr::meet(texts, *lengths);
    if (!met) return std::nullopt;
    texts = *met;
  }
  return texts;
}

}  // namespace tarnwick::introspect
