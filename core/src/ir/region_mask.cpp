// Region masks of nodes.
#include "ir/region_mask.hpp"

namespace tarnwick::ir {

namespace {

// Past this depth a node reads as inexact, which is always sound.
constexpr int kMaxMaskDepth = 256;

// Past the depth cutoff the default RegionMask is inexact with no bits, which bounds the native
// recursion without claiming any region.
RegionMask mask_at(const Node& node, int depth) {
  if (depth > kMaxMaskDepth) return {};
  switch (node.kind()) {
    case NodeKind::Anything:
      return {true, kEveryRegion};
    case NodeKind::Nothing:
      return {true, 0};
    case NodeKind::NoneType:
      return {true, 0x01};
    case NodeKind::Bool:
      return {true, 0x02};
    case NodeKind::Int:
      // Int covers bits 1 and 2, so bool is included, and a union of Int and Bool stays 0x06.
      return {true, 0x06};
    case NodeKind::Float:
      return {true, 0x08};
    case NodeKind::Str:
      return {true, 0x10};
    case NodeKind::Bytes:
      return {true, 0x20};
    case NodeKind::Union: {
      RegionMask result{true, 0};
      for (const Node& member : node.members()) {
        RegionMask m = mask_at(member, depth + 1);
        // One inexact member makes the whole union inexact; otherwise the bits are ORed, so
        // Union(Bool, Str) gives 0x02 | 0x10 = 0x12.
        if (!m.exact) return {};
        result.bits |= m.bits;
      }
      return result;
    }
    case NodeKind::Intersection: {
      // Starting from every region makes an intersection with no members cover all regions;
      // Intersection(Int, Bool) gives 0x06 & 0x02 = 0x02.
      RegionMask result{true, kEveryRegion};
      for (const Node& member : node.members()) {
        RegionMask m = mask_at(member, depth + 1);
        if (!m.exact) return {};
        result.bits &= m.bits;
      }
      return result;
    }
    case NodeKind::Complement: {
      RegionMask inner = mask_at(node.inner(), depth + 1);
      if (!inner.exact) return {};
      // Complement of Int gives 0x7f & ~0x06 = 0x79, and masking with kEveryRegion keeps the
      // unused top bit clear.
      return {true, uint8_t(kEveryRegion & ~inner.bits)};
    }
    case NodeKind::Refined:
      // Constraints can cut inside a region, so only a refinement without constraints keeps its
      // base's mask.
      if (node.constraints().empty()) return mask_at(node.base(), depth + 1);
      return {};
    default:
      return {};
  }
}

}  // namespace

RegionMask region_mask(const Node& node) { return mask_at(node, 0); }

}  // namespace tarnwick::ir
