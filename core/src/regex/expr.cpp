// Constructors of the intermediate form and its start-anchoring analysis.
#include "regex/expr.hpp"

#include <algorithm>
#include <utility>

namespace tarnwick::regex {

Expr Expr::codepoints(RangeSet set) {
  Expr e;
  e.kind = Kind::Codepoints;
  e.set = std::move(set);
  return e;
}

Expr Expr::bytes(RangeSet set) {
  Expr e;
  e.kind = Kind::Bytes;
  e.set = std::move(set);
  return e;
}

Expr Expr::assertion(Look look) {
  Expr e;
  e.kind = Kind::Assertion;
  e.look = look;
  return e;
}

Expr Expr::repeat(Expr item, std::uint32_t min, std::uint32_t max) {
  Expr e;
  e.kind = Kind::Repeat;
  e.min = min;
  e.max = max;
  e.items.push_back(std::move(item));
  return e;
}

// No items gives Empty and one item is returned as is, so a Concat built here always has at least
// two items.
Expr Expr::concat(std::vector<Expr> items) {
  if (items.empty()) return empty();
  if (items.size() == 1) return std::move(items.front());
  Expr e;
  e.kind = Kind::Concat;
  e.items = std::move(items);
  return e;
}

// Only a single item is unwrapped; unlike concat, an empty list is kept as an Alternate.
Expr Expr::alternate(std::vector<Expr> items) {
  if (items.size() == 1) return std::move(items.front());
  Expr e;
  e.kind = Kind::Alternate;
  e.items = std::move(items);
  return e;
}

// Recurses on the leading item: a Repeat counts only when min > 0, since zero repetitions skip the
// \A; a Concat looks at its first item alone, so \Aab is anchored but a\A is not.
bool anchored_at_start(const Expr& expr) {
  switch (expr.kind) {
    case Expr::Kind::Assertion:
      return expr.look == Look::TextStart;
    case Expr::Kind::Repeat:
      return expr.min > 0 && anchored_at_start(expr.items.front());
    case Expr::Kind::Concat:
      return anchored_at_start(expr.items.front());
    // Every branch must be anchored: \Aa|\Ab is, \Aa|b is not, because b may start anywhere.
    case Expr::Kind::Alternate:
      return std::all_of(expr.items.begin(), expr.items.end(), [](const Expr& e) { return anchored_at_start(e); });
    default:
      return false;
  }
}

}  // namespace tarnwick::regex
