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
// stops at a member that rejected the value as a whole. A complement decides
// its inner node and fails when that matches.
#pragma once

#include <algorithm>
#include <vector>

#include "check/walk/alternatives.hpp"
#include "check/walk/context.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"
#include "ir/describe.hpp"

namespace tarnwick::check {

inline constexpr size_t kExplainedMembers = 64;

// The union's answer from its literal sets, when the precompute has them and
// the value is an exact int within 64 bits or an exact str: 1 or 0; else -1.
template <typename Value>
int literal_set_answer(const WalkContext& context, const ir::Node& node, const Value& value) {
  const LiteralSet* set = context.precompute ? context.precompute->literal_set(node) : nullptr;
  if (!set) return -1;
  int64_t number = 0;
  if (value.exact_int64(number)) return set->ints.count(number) ? 1 : 0;
  std::string_view text;
  if (value.exact_text(text)) return set->texts.count(text) ? 1 : 0;
  return -1;
}

// Reports the best or the signal branch of a union none of whose members
// matched, from the members' collected violations (one list per explained
// member, in order); false when neither applies.
bool report_union_branch(WalkContext& context, std::vector<std::vector<errors::Violation>>& branches);

template <typename Value>
[[gnu::noinline]] bool check_union(WalkContext& context, const ir::Node& node, const Value& value) {
  if (!context.recording()) {
    int answer = literal_set_answer(context, node, value);
    if (answer >= 0) return answer == 1;
    for (const ir::Node& member : node.members())
      if (context.check(member, value)) return true;
    return false;
  }
  std::vector<std::vector<errors::Violation>> branches;
  auto members = node.members();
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
  if (!report_union_branch(context, branches))
    context.record(errors::codes::kUnionError, union_alternatives(context, node), value.text(context));
  return false;
}

template <typename Value>
[[gnu::noinline]] bool check_intersection(WalkContext& context, const ir::Node& node, const Value& value) {
  bool all = true;
  for (const ir::Node& member : node.members()) {
    size_t before = context.recording() ? context.violations->size() : 0;
    if (context.check(member, value)) continue;
    all = false;
    if (context.mode != WalkMode::Collect || context.abort) return false;
    // A failure of the value as a whole ends the explanation; failures inside
    // it are independent, so the next member is explained too.
    for (size_t i = before; i < context.violations->size(); ++i)
      if ((*context.violations)[i].path.size() == context.path.size()) return false;
  }
  return all;
}

template <typename Value>
[[gnu::noinline]] bool check_complement(WalkContext& context, const ir::Node& node, const Value& value) {
  bool inner_matched;
  {
    SubWalk sub(context, WalkMode::Decide, nullptr);
    inner_matched = context.check(node.inner(), value);
  }
  if (!inner_matched) return true;
  if (context.recording())
    context.record(errors::codes::kUnexpectedMatch, errors::expected::complement(ir::describe(node.inner())),
                   value.text(context));
  return false;
}

}  // namespace tarnwick::check
