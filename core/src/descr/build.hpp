// Building the Descriptor of a term. The build is bounded: at most 64 node
// visits, at most 5 levels of nesting (the root is level 1), and the
// operation budget, which it sets to 4096 for its duration. Anything it
// cannot describe exactly — a predicate, a constant or shape it has no
// domain for, a limit reached — makes it fail (std::nullopt).
//
// Back edges are unfolded one level. Past that, and for a placeholder, the
// polarity decides: over the set (the edge becomes every value) or under it
// (no value); the polarity inverts inside a complement. So an Over build
// contains the term's set and an Under build is contained in it.
#pragma once

#include <optional>
#include <span>

#include "descr/describer.hpp"
#include "descr/descriptor.hpp"
#include "ir/node.hpp"

namespace tarnwick::descr {

enum class Polarity : uint8_t { Over, Under };

inline constexpr uint32_t kNodeBudget = 64;
inline constexpr int kDepthLimit = 5;

std::optional<Descriptor> build_descriptor(const ir::Node& node, Describer& describer,
                                           std::span<const ir::Node> definitions, Polarity polarity);

}  // namespace tarnwick::descr
