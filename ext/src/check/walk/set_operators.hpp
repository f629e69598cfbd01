// `Union`, `Intersection` and `Complement`.
//
// A union is decided member by member (or by one hash lookup when all its
// members are int/str literals). To explain a non-member, the first 64
// members are walked again in their own collecting sub-walks and the most
// informative failure is reported: the branch that got deepest into the
// value; else a branch that saw a mutation, a limit, a predicate error or a
// cycle; else one "union_error" listing the alternatives.
//
// An intersection explains every member that failed inside the value, and
// stops at a member that rejected the value as a whole; a violation two
// members share (an explanation the memo lists again) is reported once. A
// complement decides its inner node and fails when that matches (a scalar
// kind by its type test alone, as `complement(bool)` beside numbers).
//
// Both operators explain one value through several members, so while they
// do the explanation memo is active (explanation_memo.hpp).
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "check/walk/alternatives.hpp"
#include "check/walk/context.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"
#include "ir/describe.hpp"

namespace tarnwick::check {

inline constexpr size_t kExplainedMembers = 64;

// Whether explaining `node` on the value may go below the value's own
// position: false for a leaf, a complement (decided, not explained) and a
// container node whose type test the value fails. Nested operators,
// refinements and back edges are looked through `budget` levels deep.
template <typename Value>
bool may_descend(const WalkContext& context, const ir::Node& node, const Value& value, int budget = 2) {
  using ir::NodeKind;
  switch (node.kind()) {
    case NodeKind::Sequence: return items_of(value, node.is_tuple()).has_value();
    case NodeKind::Set: return holds_set(value, node.is_frozen());
    case NodeKind::Dict: return holds_mapping(value);
    case NodeKind::Object: return true;
    case NodeKind::Refined: return budget == 0 || may_descend(context, node.base(), value, budget - 1);
    case NodeKind::BackEdge:
      return budget == 0 || node.index() >= context.definitions.size() ||
             may_descend(context, context.definitions[node.index()], value, budget - 1);
    case NodeKind::Union:
    case NodeKind::Intersection:
      if (budget == 0) return true;
      for (const ir::Node& member : node.members())
        if (may_descend(context, member, value, budget - 1)) return true;
      return false;
    default: return false;
  }
}

// Whether two or more of the (first 64) members may descend into the value:
// only then can two of them meet the same pair below it, and the
// explanation memo is worth keeping.
template <typename Value>
[[gnu::noinline]] bool members_may_meet_below(const WalkContext& context, std::span<const ir::Node> members, const Value& value) {
  size_t descending = 0;
  for (size_t i = 0; i < members.size() && i < kExplainedMembers; ++i)
    if (may_descend(context, members[i], value) && ++descending == 2) return true;
  return false;
}

// Whether the set holds `value`, an exact int within 64 bits or an exact
// str: 1 or 0; -1 for any other value.
template <typename Value>
int literal_set_answer(const LiteralSet& set, const Value& value) {
  int64_t number = 0;
  if (value.exact_int64(number)) return set.ints.has(number) ? 1 : 0;
  std::string_view text;
  std::string decoded;
  if (value.exact_text(text, decoded)) return set.texts.has(text) ? 1 : 0;
  return -1;
}

// The union's answer from its literal sets, when the precompute has them and
// the value is an exact int within 64 bits or an exact str: 1 or 0; else -1.
template <typename Value>
int literal_set_answer(const WalkContext& context, const ir::Node& node, const Value& value) {
  // Only a union of literals has a set: another one is not looked up.
  if (!context.precompute || node.members().empty() || node.members().front().kind() != ir::NodeKind::Literal)
    return -1;
  const LiteralSet* set = context.precompute->literal_set(node);
  return set ? literal_set_answer(*set, value) : -1;
}

// Reports the best or the signal branch of a union none of whose members
// matched, from the members' collected violations (one list per explained
// member, in order); false when neither applies.
bool report_union_branch(WalkContext& context, std::vector<ViolationList>& branches);

// Drops the violations a member of an intersection listed since `member`
// that an earlier member (since `start`) listed already.
void drop_repeated(WalkContext& context, RecordMark start, RecordMark member);

// Whether a violation listed since `mark` is at the current position.
bool failed_as_a_whole(const WalkContext& context, RecordMark mark);

template <typename Value>
[[gnu::noinline, gnu::cold]] void record_union_error(WalkContext& context, const ir::Node& node, const Value& value) {
  context.record(errors::codes::kUnionError, union_alternatives(context, node), value.text(context));
}

template <typename Value>
[[gnu::noinline]] bool explain_union(WalkContext& context, const ir::Node& node, const Value& value) {
  std::vector<ViolationList> branches;
  auto members = node.members();
  MemoScope memo_scope(context, members_may_meet_below(context, members, value));
  branches.reserve(std::min(members.size(), kExplainedMembers));
  for (size_t i = 0; i < members.size(); ++i) {
    if (i < kExplainedMembers) {
      branches.emplace_back();
      SubWalk sub(context, WalkMode::Collect, &branches.back());
      if (context.check(members[i], value)) return true;
    } else {
      SubWalk sub(context, WalkMode::Decide, nullptr);
      if (context.check(members[i], value)) return true;
    }
    if (context.abort) return false;
  }
  if (!report_union_branch(context, branches)) record_union_error(context, node, value);
  return false;
}

template <typename Value>
[[gnu::noinline]] bool check_union(WalkContext& context, const ir::Node& node, const Value& value) {
  if (context.recording()) return explain_union(context, node, value);
  int answer = literal_set_answer(context, node, value);
  if (answer >= 0) return answer == 1;
  for (const ir::Node& member : node.members()) {
    if (member.kind() <= ir::NodeKind::Bytes) {  // a scalar kind: its type test, no dispatch when it fails
      if (value.has_kind(member.kind())) return !context.abort;
      continue;
    }
    if (context.check(member, value)) return true;
  }
  return false;
}

template <typename Value>
[[gnu::noinline]] bool check_intersection(WalkContext& context, const ir::Node& node, const Value& value) {
  auto members = node.members();
  if (context.mode != WalkMode::Collect) {
    for (const ir::Node& member : members) {
      // A complement of a scalar kind (`complement(bool)` beside numbers) is its type test.
      if (member.kind() == ir::NodeKind::Complement && member.inner().kind() <= ir::NodeKind::Bytes) {
        if (value.has_kind(member.inner().kind()) || context.abort) return false;
        continue;
      }
      if (!context.check(member, value)) return false;
    }
    return true;
  }
  MemoScope memo_scope(context, members_may_meet_below(context, members, value));
  RecordMark start = context.mark();
  bool all = true;
  for (const ir::Node& member : members) {
    RecordMark before = context.mark();
    if (context.check(member, value)) continue;
    all = false;
    if (context.abort) return false;
    drop_repeated(context, start, before);
    // A failure of the value as a whole ends the explanation; failures inside
    // it are independent, so the next member is explained too.
    if (failed_as_a_whole(context, before)) return false;
  }
  return all;
}

template <typename Value>
[[gnu::noinline]] bool check_complement(WalkContext& context, const ir::Node& node, const Value& value) {
  bool inner_matched;
  const ir::Node& inner = node.inner();
  if (inner.kind() <= ir::NodeKind::Bytes) {
    inner_matched = value.has_kind(inner.kind());  // a scalar kind: one type test, no sub-walk
  } else {
    SubWalk sub(context, WalkMode::Decide, nullptr);
    inner_matched = context.check(inner, value);
  }
  if (!inner_matched) return true;
  if (context.recording())
    context.record(errors::codes::kUnexpectedMatch, errors::expected::complement(ir::describe(node.inner())),
                   value.text(context));
  return false;
}

}  // namespace tarnwick::check
