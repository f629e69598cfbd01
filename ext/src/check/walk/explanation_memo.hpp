// `ExplanationMemo`: what explaining a (value, node) pair at one position of
// the value found, kept for the rest of the call, so that no pair is
// explained twice.
//
// A set operator explains one value through several members: an
// intersection explains each member that fails inside the value, a union
// each of its first 64 members. Members that share a part (the members of
// `intersection(list[s], list[s | str])` both reach `s` at every item) would
// explain it once per member, and once per member again at every level
// below: twice the work per level of nesting, and twice the violations.
// Inside such an operator (`MemoScope`, only where two or more members may
// descend into the value) every composite pair that failed is kept here with
// the violations it recorded (positions in the call's store,
// violation_list.hpp); meeting the pair again lists the same violations
// without walking. A pair that matched is not kept: walking it again costs
// what deciding it costs. Outside such an operator no pair can be met twice,
// so nothing is kept, and the memo is emptied when the outermost one ends.
//
// A pair is keyed by the node's identity (its kind, flag, index and shared
// payloads, so equal terms share entries), the value's identity, the walk's
// mode and the position in the value (a hash of the path, and its length):
// a value shared by two positions of the checked value is explained at each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "check/walk/mode.hpp"
#include "check/walk/violation_list.hpp"
#include "ir/node.hpp"

namespace tarnwick::check {

struct ExplainedPair {
  const void* first_payload;
  const void* second_payload;
  uint64_t node_index;
  const void* value;
  uint64_t position;
  uint32_t path_length;
  ir::NodeKind kind;
  uint8_t flag;
  WalkMode mode;

  ExplainedPair(const ir::Node& node, const void* value, uint64_t position, uint32_t path_length, WalkMode mode)
      : first_payload(node.first_payload()), second_payload(node.second_payload()), node_index(node.index()),
        value(value), position(position), path_length(path_length), kind(node.kind()), flag(node.flag()),
        mode(mode) {}

  friend bool operator==(const ExplainedPair&, const ExplainedPair&) = default;
};

struct ExplainedPairHash {
  size_t operator()(const ExplainedPair& pair) const noexcept {
    uint64_t h = pair.position;
    for (uint64_t word : {uint64_t(reinterpret_cast<uintptr_t>(pair.first_payload)),
                          uint64_t(reinterpret_cast<uintptr_t>(pair.second_payload)), pair.node_index,
                          uint64_t(reinterpret_cast<uintptr_t>(pair.value)),
                          uint64_t(pair.path_length) << 16 | uint64_t(pair.kind) << 8 | uint64_t(pair.mode)}) {
      h ^= word + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return size_t(h);
  }
};

struct Explanation {
  bool member;
  ViolationList violations;  // what explaining the pair added to its list
};

class ExplanationMemo {
 public:
  const Explanation* find(const ExplainedPair& pair) const {
    auto found = table_.find(pair);
    return found == table_.end() ? nullptr : &found->second;
  }
  void keep(const ExplainedPair& pair, Explanation explanation) { table_.emplace(pair, std::move(explanation)); }

 private:
  std::unordered_map<ExplainedPair, Explanation, ExplainedPairHash> table_;
};

// Whether explaining a node can take more than constant work: the kinds the
// memo keeps.
constexpr bool is_composite_kind(ir::NodeKind kind) noexcept {
  switch (kind) {
    case ir::NodeKind::Sequence:
    case ir::NodeKind::Set:
    case ir::NodeKind::Dict:
    case ir::NodeKind::Union:
    case ir::NodeKind::Intersection:
    case ir::NodeKind::Complement:
    case ir::NodeKind::Object:
    case ir::NodeKind::Refined:
    case ir::NodeKind::BackEdge: return true;
    default: return false;
  }
}

}  // namespace tarnwick::check
