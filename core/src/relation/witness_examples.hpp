// Members of one term, built from its structure: what the witness search
// fills the rest of a witness with (the other fields of a record, the other
// items of a sequence) and what it proposes when the difference between two
// terms is not known more precisely. Small, readable values first — `0`,
// `""`, `None`, the record of its required fields, the sequence of its
// prefix — then a few others of the same kind (`0.5` beside `0.0`, `1`
// beside `0`), so that a check that rejects the first may accept a later one.
// A refinement is described to pick a member that meets its constraints;
// where it cannot be, its closed bound, or its base padded to its least
// length, is proposed. Classes and objects are not constructed (an
// enumeration's members are proposed for the caller to enumerate).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "descr/witness/sample.hpp"
#include "ir/node.hpp"

namespace tarnwick::relation {

class WitnessExamples {
 public:
  // `describe(node, limit)`: up to `limit` members the descriptor stage
  // picks for `node` (empty when it cannot describe it). `step()`: false
  // once the search's work bound is spent.
  WitnessExamples(std::span<const ir::Node> definitions,
                  std::function<std::vector<descr::Sample>(const ir::Node&, size_t)> describe,
                  std::function<bool()> step)
      : definitions_(definitions), describe_(std::move(describe)), step_(std::move(step)) {}

  // Up to `limit` members, best first.
  std::vector<descr::Sample> examples(const ir::Node& node, int depth, size_t limit);
  // The best member, if any.
  std::optional<descr::Sample> example(const ir::Node& node, int depth);
  // The record of the required fields, each holding an example.
  std::optional<descr::Sample> smallest_record(const ir::Node& record, int depth);
  // The sequence of the prefix, each item an example.
  std::optional<descr::Sample> smallest_sequence(const ir::Node& sequence, int depth);

 private:
  std::vector<descr::Sample> refined_examples(const ir::Node& node, int depth, size_t limit);
  // `s` grown to `n` items or characters (the least length of `node`), the
  // items being examples of `node`'s tail; nullopt where it cannot grow.
  std::optional<descr::Sample> grown(descr::Sample s, uint64_t n, const ir::Node& node, int depth);

  std::span<const ir::Node> definitions_;
  std::function<std::vector<descr::Sample>(const ir::Node&, size_t)> describe_;
  std::function<bool()> step_;
};

inline constexpr int kMaxWitnessDepth = 24;

}  // namespace tarnwick::relation
