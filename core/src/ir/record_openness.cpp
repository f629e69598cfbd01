// Opening and closing. A record's catch-all clause is the clause whose value
// is Anything and whose key is the complement of the other clauses' keys;
// closing drops it, opening drops it and appends the catch-all of what is
// left, merging clauses with equal values so that opening twice is opening
// once. An optional field that adds nothing (a never-present Nothing in a
// closed record, an Anything in a record open to every key) is dropped.
#include "ir/record_openness.hpp"

#include <vector>

#include "ir/constructors.hpp"
#include "ir/order.hpp"

namespace tarnwick::ir {
namespace {

// A clause is the catch-all only if its value is Anything and its key structurally equals what
// complement_node builds from the join of every other clause's key. A union is rebuilt for each
// probe, so testing all clauses takes work quadratic in their number.
bool is_catch_all(std::span<const Clause> clauses, size_t index) {
  const Clause& clause = clauses[index];
  if (clause.value.kind() != NodeKind::Anything) return false;
  std::vector<Node> other_keys;
  for (size_t i = 0; i < clauses.size(); ++i)
    if (i != index) other_keys.push_back(clauses[i].key);
  return structurally_equal(clause.key, complement_node(join(std::move(other_keys), {})));
}

// Both key and value are Anything, which is the single clause of a record open to every key.
bool is_open_clause(const Clause& clause) {
  return clause.key.kind() == NodeKind::Anything && clause.value.kind() == NodeKind::Anything;
}

// An empty clause list is a closed record; opening it gives the one clause (anything, anything),
// and closing it stays empty. Otherwise catch-all clauses are removed, and Closed stops there.
std::vector<Clause> rewritten_clauses(std::span<const Clause> clauses, Openness mode) {
  std::vector<Clause> kept;
  if (clauses.empty()) {
    if (mode == Openness::Open) kept.push_back(Clause{Node::anything(), Node::anything()});
    return kept;
  }
  for (size_t i = 0; i < clauses.size(); ++i)
    if (!is_catch_all(clauses, i)) kept.push_back(clauses[i]);
  if (mode == Openness::Closed) return kept;
  std::vector<Node> keys;
  for (const Clause& clause : kept) keys.push_back(clause.key);
  // When the kept keys already cover every key, the complement is Nothing and no catch-all is
  // added.
  Node rest = complement_node(join(std::move(keys), {}));
  if (rest.kind() != NodeKind::Nothing) kept.push_back(Clause{std::move(rest), Node::anything()});
  // Each clause is folded into the clause with a structurally equal value by joining their keys.
  // Values in merged are therefore pairwise distinct, so at most one earlier clause matches. This
  // also makes opening an already open record give back the same clauses.
  std::vector<Clause> merged;
  for (Clause& clause : kept) {
    Clause* earlier = nullptr;
    for (Clause& m : merged)
      if (structurally_equal(m.value, clause.value)) earlier = &m;
    if (earlier) earlier->key = join({earlier->key, std::move(clause.key)}, {});
    else merged.push_back(std::move(clause));
  }
  return merged;
}

bool same_clauses(std::span<const Clause> a, const std::vector<Clause>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!clauses_equal(a[i], b[i])) return false;
  return true;
}

// Redundancy is judged on the input clauses: an optional Nothing in a record with no clauses, or
// an optional Anything in a record whose only clause is the open one. std::nullopt means the
// record and everything under it are unchanged, so callers keep the original node shared.
Rewritten rewrite_dict(const Node& node, Openness mode) {
  std::span<const Clause> input_clauses = node.clauses();
  bool closed_input = input_clauses.empty();
  bool open_input = input_clauses.size() == 1 && is_open_clause(input_clauses[0]);
  auto redundant = [&](const Field& field) {
    if (field.required) return false;
    return (closed_input && field.node.kind() == NodeKind::Nothing) ||
           (open_input && field.node.kind() == NodeKind::Anything);
  };

  std::vector<Clause> clauses = rewritten_clauses(input_clauses, mode);
  bool changed = !same_clauses(input_clauses, clauses);
  bool some_redundant = false;
  std::vector<Field> fields;
  for (const Field& field : node.fields()) {
    some_redundant = some_redundant || redundant(field);
    Rewritten inner = rewrite_openness(field.node, mode);
    changed = changed || inner.has_value();
    fields.push_back(inner ? Field{field.name, std::move(*inner), field.required} : field);
  }
  // Redundant fields are removed after every field has been rewritten, and their removal alone
  // counts as a change.
  if (some_redundant) {
    std::erase_if(fields, redundant);
    changed = true;
  }
  if (!changed) return std::nullopt;
  // An empty clause list uses the shared constant instead of going through the clause-list cache.
  ClauseList clause_list = clauses.empty() ? empty_clause_list() : intern_clause_list(std::move(clauses));
  return Node::dict(intern_field_list(std::move(fields)), std::move(clause_list));
}

}  // namespace

// Returns std::nullopt when nothing under the node changed. Otherwise it returns a rebuilt node
// with the mode applied to every record reachable without following back edges. Union and
// Intersection are rebuilt through join and meet, so rewritten members are renormalized.
Rewritten rewrite_openness(const Node& node, Openness mode) {
  switch (node.kind()) {
    case NodeKind::Dict:
      return rewrite_dict(node, mode);
    case NodeKind::Complement: {
      Rewritten inner = rewrite_openness(node.inner(), mode);
      if (!inner) return std::nullopt;
      return Node::complement(intern_node(std::move(*inner)));
    }
    case NodeKind::Union:
    case NodeKind::Intersection: {
      std::vector<Node> members;
      bool changed = false;
      for (const Node& member : node.members()) {
        Rewritten m = rewrite_openness(member, mode);
        changed = changed || m.has_value();
        members.push_back(m ? std::move(*m) : member);
      }
      if (!changed) return std::nullopt;
      return node.kind() == NodeKind::Union ? join(std::move(members), {}) : meet(std::move(members), {});
    }
    case NodeKind::Sequence:
    case NodeKind::Set:
    case NodeKind::Object:
    case NodeKind::Refined:
      return rewrite_children(node, [&](const Node& child) { return rewrite_openness(child, mode); });
    default:
      // Leaves, instances, back edges and placeholders hold no record reachable here, so they are
      // never rewritten.
      return std::nullopt;
  }
}

}  // namespace tarnwick::ir
