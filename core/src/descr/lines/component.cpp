// Lines and components: meeting and complementing lines, normalising a
// component's lines, materialising a complemented component, and emptiness.
#include <algorithm>

#include "descr/budget.hpp"
#include "descr/descriptor.hpp"

namespace tarnwick::descr {
namespace {

// Holds every value of component k: the full atom under one unconstrained guard, not negated.
// `materialise` starts its running intersection from it.
Line universe_line(int k) { return Line{full_atom(k), GuardList{Guard{}}, false}; }

// Gives the guard list in positive form. A plain line returns its guards unchanged; a negated one
// returns their De Morgan negation, which fails (nullopt) when `negate` runs out of budget or
// exceeds the guard cap.
std::optional<GuardList> positive(const Line& line) {
  if (!line.negated) return line.guards;
  return negate(line.guards);
}

// Detects lines that are empty without deeper work. An empty atom empties any line. A negated line
// is empty when one of its guards is unconstrained, since every value meets that guard. A positive
// line is empty when every guard is unsatisfiable, and also when it has no guards, because all_of
// on an empty list is true.
bool holds_nothing(const Line& line) {
  if (inhabited(line.atom) == Answer::Empty) return true;
  if (line.negated) return std::any_of(line.guards.begin(), line.guards.end(), [](const Guard& g) { return g.unconstrained(); });
  return std::all_of(line.guards.begin(), line.guards.end(),
                     [](const Guard& g) { return satisfiable(g) == Answer::Empty; });
}

// Structural and order-sensitive: the same set written differently compares unequal.
bool equal(const Line& a, const Line& b) {
  return a.negated == b.negated && equal(a.guards, b.guards) && equal(a.atom, b.atom);
}

// Drops trivially empty lines. It folds a line into an earlier one with the same negation and
// equal guards by joining their atoms, since the union of two atoms under one guard condition is
// the union of the lines. It skips exact duplicates. It fails when more than kLineCap lines
// remain.
bool normalise(std::vector<Line>& lines) {
  std::vector<Line> kept;
  for (Line& line : lines) {
    if (holds_nothing(line)) continue;
    auto same_guards = std::find_if(kept.begin(), kept.end(), [&](const Line& k) {
      return k.negated == line.negated && equal(k.guards, line.guards);
    });
    if (same_guards != kept.end()) {
      // When the atom join fails, the line is kept on its own unless an equal line is already
      // kept.
      if (std::optional<Atom> both = join(same_guards->atom, line.atom)) {
        same_guards->atom = std::move(*both);
        continue;
      }
    }
    if (std::none_of(kept.begin(), kept.end(), [&](const Line& k) { return equal(k, line); }))
      kept.push_back(std::move(line));
  }
  if (kept.size() > kLineCap) return false;
  lines = std::move(kept);
  return true;
}

// Intersects two lines: atoms are met, and both guard lists are turned positive and conjoined. The
// result is never negated.
std::optional<Line> meet(const Line& a, const Line& b) {
  std::optional<Atom> atom = meet(a.atom, b.atom);
  if (!atom) return std::nullopt;
  // An empty atom needs no guard work: an empty guard list makes `holds_nothing` true, so
  // `normalise` later drops the line.
  if (inhabited(*atom) == Answer::Empty) return Line{std::move(*atom), {}, false};
  std::optional<GuardList> left = positive(a), right = positive(b);
  if (!left || !right) return std::nullopt;
  std::optional<GuardList> guards = conjoin(*left, *right);
  if (!guards) return std::nullopt;
  return Line{std::move(*atom), std::move(*guards), false};
}

// A line holding every value of its component: the unit of meet.
bool is_universe(const std::vector<Line>& lines) {
  // Recognises only this exact shape of the universe; any other form goes through the full
  // product.
  return lines.size() == 1 && !lines[0].negated && lines[0].guards.size() == 1 &&
         lines[0].guards[0].unconstrained() && is_full(lines[0].atom);
}

// Distributes intersection over union: each pair of lines is met, and each pair costs one budget
// operation. For example, 3 and 4 lines give 12 meets before normalising.
std::optional<std::vector<Line>> meet_lists(const std::vector<Line>& a, const std::vector<Line>& b) {
  if (is_universe(a)) return b;
  if (is_universe(b)) return a;
  std::vector<Line> out;
  for (const Line& x : a) {
    for (const Line& y : b) {
      if (!take_operation()) return std::nullopt;
      std::optional<Line> both = meet(x, y);
      if (!both) return std::nullopt;
      out.push_back(std::move(*both));
      // Normalising at the cap keeps `out` bounded. Failure means more than kLineCap distinct
      // lines are left even after merging.
      if (out.size() >= kLineCap && !normalise(out)) return std::nullopt;
    }
  }
  if (!normalise(out)) return std::nullopt;
  return out;
}

// The two lines whose union is the complement of `line` within component k.
std::optional<std::vector<Line>> complement(const Line& line, int k) {
  // Uses (A and G) complement = (A complement, any guard) union (full atom, not G).
  std::optional<Atom> rest = complement(line.atom, k);
  if (!rest) return std::nullopt;
  std::vector<Line> out{Line{std::move(*rest), GuardList{Guard{}}, false}};
  // An unconstrained positive guard holds for everything, so only the atom complement remains.
  if (!line.negated && line.guards.size() == 1 && line.guards[0].unconstrained()) return out;  // all of the Atom
  Line others{full_atom(k), line.guards, !line.negated};
  // Negating at most one guard is cheap, so it is resolved now. A negated input only flips back to
  // its positive guards.
  if (others.negated && line.guards.size() < 2) {  // resolve at once; keep the lazy form on failure
    if (std::optional<GuardList> negated = negate(line.guards)) others = Line{full_atom(k), std::move(*negated), false};
  }
  out.push_back(std::move(others));
  return out;
}

}  // namespace

// A complemented component is the complement of a union of lines, which is the intersection of
// each line's complement. It is built by meeting the per-line complements into a running list that
// starts as the universe.
std::optional<std::vector<Line>> materialise(const Component& c, int k) {
  if (!c.complemented) return c.lines;
  std::vector<Line> running{universe_line(k)};
  for (const Line& line : c.lines) {
    std::optional<std::vector<Line>> rest = complement(line, k);
    if (!rest) return std::nullopt;
    std::optional<std::vector<Line>> next = meet_lists(running, *rest);
    if (!next) return std::nullopt;
    running = std::move(*next);
    // Once empty, further meets stay empty, so the loop stops.
    if (running.empty()) break;
  }
  return running;
}

// An empty side short-circuits the join. Otherwise both sides are materialised and concatenated,
// then `normalise` merges the lines.
std::optional<Component> join(const Component& a, const Component& b, int k) {
  if (a.certainly_empty()) return b;
  if (b.certainly_empty()) return a;
  std::optional<std::vector<Line>> left = materialise(a, k), right = materialise(b, k);
  if (!left || !right) return std::nullopt;
  left->insert(left->end(), std::make_move_iterator(right->begin()), std::make_move_iterator(right->end()));
  if (!normalise(*left)) return std::nullopt;
  return Component{std::move(*left), false};
}

std::optional<Component> meet(const Component& a, const Component& b, int k) {
  // If either side is certainly empty, the meet is empty without materialising anything.
  if (a.certainly_empty() || b.certainly_empty()) return Component{};
  std::optional<std::vector<Line>> left = materialise(a, k), right = materialise(b, k);
  if (!left || !right) return std::nullopt;
  std::optional<std::vector<Line>> lines = meet_lists(*left, *right);
  if (!lines) return std::nullopt;
  return Component{std::move(*lines), false};
}

// A double complement just clears the flag. With at most one line, materialising is one line
// complement met with the universe, so it is tried eagerly, and the lazy flagged form is kept if
// it fails.
Component complement(const Component& c, int k) {
  if (c.complemented) return Component{c.lines, false};
  Component flagged{c.lines, true};
  if (c.lines.size() <= 1) {
    if (std::optional<std::vector<Line>> lines = materialise(flagged, k)) return Component{std::move(*lines), false};
  }
  return flagged;
}

namespace {

// Empty only when the atom is empty or every positive guard is unsatisfiable. A guard proven
// satisfiable that requires only classes of kind k returns the atom's own answer. Anything else,
// including a failed negation, gives Unknown.
Answer line_inhabited(const Line& line, int k) {
  Answer atom = inhabited(line.atom);
  if (atom == Answer::Empty) return Answer::Empty;
  std::optional<GuardList> guards = positive(line);
  if (!guards) return Answer::Unknown;
  Answer answer = Answer::Empty;
  for (const Guard& guard : *guards) {
    Answer s = satisfiable(guard);
    if (s == Answer::Empty) continue;
    // A required class of unknown or different kind may have no instances in this component, so
    // the guard cannot prove the line inhabited. kOtherComponent is exempt.
    const bool foreign_class =
        k != kOtherComponent && std::any_of(guard.required.begin(), guard.required.end(), [&](const ClassDescription& c) {
          return c.kind == KindClass::Unknown || static_cast<int>(c.kind) != k;
        });
    if (s == Answer::Inhabited && !foreign_class) return atom;
    answer = Answer::Unknown;
  }
  return answer;
}

}  // namespace

// Inhabited if any line is. Empty only if every line is Empty. Unknown when materialising fails.
Answer inhabited(const Component& c, int k) {
  std::optional<std::vector<Line>> lines = materialise(c, k);
  if (!lines) return Answer::Unknown;
  Answer answer = Answer::Empty;
  for (const Line& line : *lines) {
    Answer a = line_inhabited(line, k);
    if (a == Answer::Inhabited) return a;
    if (a == Answer::Unknown) answer = Answer::Unknown;
  }
  return answer;
}

// Structural: the flag, line count and each line in order must match.
bool equal(const Component& a, const Component& b) {
  if (a.complemented != b.complemented || a.lines.size() != b.lines.size()) return false;
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (!equal(a.lines[i], b.lines[i])) return false;
  return true;
}

}  // namespace tarnwick::descr
