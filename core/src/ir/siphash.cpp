// SipHash-1-3: one compression round per block, three finalisation rounds.
#include "ir/siphash.hpp"

#include <bit>

namespace tarnwick::ir {
namespace {

// Mixes the four state words with additions, fixed rotations and xors; compress and finish both
// use it.
inline void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) noexcept {
  v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
  v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
}

}  // namespace

// The key words are xored into four fixed constants, so with the default zero key the state starts
// as those constants.
SipHasher13::SipHasher13(uint64_t key0, uint64_t key1) noexcept
    : v0_(key0 ^ 0x736f6d6570736575ULL),
      v1_(key1 ^ 0x646f72616e646f6dULL),
      v2_(key0 ^ 0x6c7967656e657261ULL),
      v3_(key1 ^ 0x7465646279746573ULL) {}

// One round per eight-byte block: the block is xored into v3 before the round and into v0 after
// it.
void SipHasher13::compress(uint64_t block) noexcept {
  v3_ ^= block;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= block;
}

// Bytes collect little-endian in tail_, and each eighth byte compresses a block, so writing 3 then
// 5 bytes equals writing all 8 at once.
void SipHasher13::write(const void* bytes, size_t length) noexcept {
  const auto* p = static_cast<const uint8_t*>(bytes);
  total_length_ += length;
  for (size_t i = 0; i < length; ++i) {
    tail_ |= uint64_t(p[i]) << (8 * tail_length_);
    if (++tail_length_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_length_ = 0;
    }
  }
}

void SipHasher13::write_u64(uint64_t value) noexcept {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(value >> (8 * i));
  write(bytes, 8);
}

// Works on copies of the state, so the hasher is left as it was; after 11 bytes, tail_ holds the
// last 3 and the top byte of the final block is 0x0B.
uint64_t SipHasher13::finish() const noexcept {
  uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  uint64_t last = tail_ | (uint64_t(total_length_ & 0xff) << 56);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace tarnwick::ir
