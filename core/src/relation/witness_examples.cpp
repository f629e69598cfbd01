// Members of one term.
#include "relation/witness_examples.hpp"

#include <algorithm>
#include <string>

#include "relation/kinds.hpp"

namespace tarnwick::relation {
namespace {

using descr::Sample;
using ir::Node;
using ir::NodeKind;
using Samples = std::vector<Sample>;
using Kind = Sample::Kind;

// Past this many items or characters a least length is not padded to.
constexpr uint64_t kPaddingCap = 4096;

// Drops a missing sample, and any sample once `limit` is reached.
void add(Samples& out, std::optional<Sample> s, size_t limit) {
  if (s && out.size() < limit) out.push_back(std::move(*s));
}

void add_all(Samples& out, Samples more, size_t limit) {
  for (Sample& s : more) add(out, std::move(s), limit);
}

// The least length a refinement asks for (0 when none).
uint64_t least_length(const Node& refined) {
  // Only the node's own constraints are read, and the largest MinLen wins.
  uint64_t n = 0;
  for (const ir::Constraint& c : refined.constraints())
    if (c.kind == ir::ConstraintKind::MinLen && c.value > n) n = c.value;
  return n;
}

// The base's example grown to `n` items or characters, where it can be.
std::optional<Sample> padded(Sample s, uint64_t n, const std::optional<Sample>& filler) {
  // Past the cap, no padded member is proposed at all.
  if (n > kPaddingCap) return std::nullopt;
  if (s.kind == Kind::Str || s.kind == Kind::Bytes) {
    // Text is padded with `a`; text already long enough is kept unchanged.
    if (s.text.size() < n) s.text.append(n - s.text.size(), 'a');
    return s;
  }
  // Lists and tuples need a filler item to grow, and other kinds cannot grow; both cases give
  // nullopt.
  if ((s.kind == Kind::List || s.kind == Kind::Tuple) && filler) {
    while (s.items.size() < n) s.items.push_back(*filler);
    return s;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Sample> WitnessExamples::example(const Node& node, int depth) {
  Samples one = examples(node, depth, 1);
  if (one.empty()) return std::nullopt;
  return std::move(one.front());
}

Samples WitnessExamples::examples(const Node& node, int depth, size_t limit) {
  Samples out;
  // Every call spends one unit of the search's work bound, so deep or wide terms stop yielding
  // examples once it is spent.
  if (limit == 0 || depth > kMaxWitnessDepth || !step_()) return out;
  switch (node.kind()) {
    case NodeKind::NoneType: return {Sample::none()};
    case NodeKind::Bool:
      add(out, Sample::of_bool(false), limit);
      add(out, Sample::of_bool(true), limit);
      return out;
    case NodeKind::Anything:  // any value: 0 reads best
    case NodeKind::Int:
      // Anything shares Int's samples: `0`, `1`, `-1`.
      for (int i : {0, 1, -1}) add(out, Sample::of_int(i), limit);
      return out;
    case NodeKind::Float:
      for (double f : {0.0, 0.5, -1.5}) add(out, Sample::of_float(f), limit);
      return out;
    case NodeKind::Str:
    case NodeKind::Bytes: {
      const Kind kind = node.kind() == NodeKind::Str ? Kind::Str : Kind::Bytes;
      add(out, Sample::of_text(kind, ""), limit);
      add(out, Sample::of_text(kind, "a"), limit);
      return out;
    }
    // Literal, Instance and Set each yield a single sample: the constant itself, a member of the
    // indexed class, or an empty container.
    case NodeKind::Literal: return {Sample::of_constant(node.index())};
    case NodeKind::Instance: return {Sample::member_of(node.index())};
    case NodeKind::Set: return {Sample::container(node.is_frozen() ? Kind::FrozenSet : Kind::Set)};
    case NodeKind::Sequence: {
      // The prefix, then one and two items more through the tail.
      std::optional<Sample> s = smallest_sequence(node, depth);
      // Only a sequence with a tail can grow, and its filler is the tail's best example.
      std::optional<Sample> filler = s && node.tail() ? example(*node.tail(), depth + 1) : std::nullopt;
      add(out, s, limit);
      // Each step appends to `s` and adds a copy, so a prefix `(int)` with a `str` tail yields
      // `(0)`, `(0, "")` and `(0, "", "")`.
      for (int more = 0; filler && more < 2; ++more) {
        s->items.push_back(*filler);
        add(out, s, limit);
      }
      return out;
    }
    case NodeKind::Dict: add(out, smallest_record(node, depth), limit); return out;
    // In the second pass, each member's first sample is dropped because the first pass already
    // gave it. For example, with `limit` 3 and members Int and Str, the samples are `0` and `""`,
    // then `1` from Int's `0, 1, -1`.
    case NodeKind::Union:
      // One of each member first, then more of each.
      for (size_t each : {size_t(1), limit})
        for (const Node& member : node.members()) {
          if (out.size() >= limit) return out;
          Samples more = examples(member, depth + 1, each);
          if (each > 1 && !more.empty()) more.erase(more.begin());
          add_all(out, std::move(more), limit);
        }
      return out;
    case NodeKind::BackEdge:
      // A back edge outside the definitions yields nothing.
      if (node.index() >= definitions_.size()) return out;
      return examples(definitions_[node.index()], depth + 1, limit);
    case NodeKind::Refined:
      if (node.constraints().empty()) return examples(node.base(), depth + 1, limit);
      return refined_examples(node, depth, limit);
    case NodeKind::Intersection: {
      // A member of the whole where it can be described, else members of
      // each part grown to the least length any part asks for, for the
      // check to choose among.
      add_all(out, describe_(node, 1), limit);
      uint64_t n = 0;
      for (const Node& member : node.members())
        if (member.kind() == NodeKind::Refined) n = std::max(n, least_length(member));
      for (const Node& member : node.members())
        for (Sample& e : examples(member, depth + 1, 2)) add(out, grown(std::move(e), n, member, depth), limit);
      return out;
    }
    case NodeKind::Complement: return describe_(node, limit);
    default: return out;
  }
}

Samples WitnessExamples::refined_examples(const Node& node, int depth, size_t limit) {
  // The described member comes first. Closed bounds are then proposed as constants, and last the
  // base's examples padded to the least length.
  Samples out = describe_(node, 1);
  for (const ir::Constraint& c : node.constraints())
    if (c.kind == ir::ConstraintKind::Ge || c.kind == ir::ConstraintKind::Le)
      add(out, Sample::of_constant(c.value), limit);  // a closed bound, when it holds the others
  const uint64_t n = least_length(node);
  for (Sample& e : examples(refined_base(node), depth + 1, limit)) add(out, grown(std::move(e), n, node, depth), limit);
  return out;
}

std::optional<Sample> WitnessExamples::grown(Sample s, uint64_t n, const Node& node, int depth) {
  if (n == 0) return s;
  const Node& base = refined_base(node);
  std::optional<Sample> filler;
  // The filler comes from the refined base's tail, only when that base is a sequence with a tail.
  if (base.kind() == NodeKind::Sequence && base.tail()) filler = example(*base.tail(), depth + 1);
  return padded(std::move(s), n, filler);
}

std::optional<Sample> WitnessExamples::smallest_sequence(const Node& node, int depth) {
  // The first prefix item without an example makes the whole sequence unavailable.
  Sample s = Sample::container(node.is_tuple() ? Kind::Tuple : Kind::List);
  for (const Node& item : node.prefix()) {
    std::optional<Sample> e = example(item, depth + 1);
    if (!e) return std::nullopt;
    s.items.push_back(std::move(*e));
  }
  return s;
}

std::optional<Sample> WitnessExamples::smallest_record(const Node& node, int depth) {
  Sample s = Sample::container(Kind::Dict);
  for (const ir::Field& field : node.fields()) {
    // Optional fields are left out. Items alternate between a key, given as Str text, and its
    // value.
    if (!field.required) continue;
    std::optional<Sample> value = example(field.node, depth + 1);
    if (!value) return std::nullopt;
    s.items.push_back(Sample::of_text(Kind::Str, std::string(field.name_view())));
    s.items.push_back(std::move(*value));
  }
  return s;
}

}  // namespace tarnwick::relation
