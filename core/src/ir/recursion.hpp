// Recursive definitions as checked fixpoints.
//
// While a body is built, the schema being defined is a Placeholder with an id
// drawn from one process-wide counter. Tying the fixpoint substitutes a back
// edge to a new definition for the placeholder and checks that the body is
// contractive: every path back to itself passes a structural constructor.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::ir {

PlaceholderId draw_placeholder_id() noexcept;

// The calling thread's stack of placeholders whose builder is running.
void push_active(PlaceholderId id);
void pop_active() noexcept;
bool is_active(PlaceholderId id) noexcept;

// Every Placeholder(id) becomes BackEdge(target); std::nullopt if unchanged.
std::optional<Node> substitute(const Node& node, PlaceholderId id, DefinitionIndex target);

bool is_contractive(const Node& body, DefinitionIndex target, std::span<const Node> definitions);

// Substitutes in every definition and in the body, checks contractivity, and
// on success appends the body and returns BackEdge(U), U the old definition
// count. On failure returns std::nullopt; the caller discards the context.
std::optional<Node> tie(std::vector<Node>& definitions, PlaceholderId id, Node body);

inline constexpr std::string_view kRecursiveNotContractive =
    "recursive schema is not contractive: the recursive reference must occur under a structural "
    "constructor (a list, tuple, set, dict, record, or object)";
inline constexpr std::string_view kAliasNotContractive =
    "recursive type alias is not contractive: the alias names itself outside any structural "
    "constructor, so it denotes no set. Put the self-reference under a list, tuple, set, dict, "
    "record, or object";

}  // namespace tarnwick::ir
