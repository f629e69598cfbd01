// SipHash-1-3 over a byte stream, with a 128-bit key given as two words. The
// validator hash feeds it a canonical stream of a schema (with a zero key), so
// equal schemas hash alike whatever their sharing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::ir {

class SipHasher13 {
 public:
  explicit SipHasher13(uint64_t key0 = 0, uint64_t key1 = 0) noexcept;

  void write(const void* bytes, size_t length) noexcept;
  void write(std::string_view bytes) noexcept { write(bytes.data(), bytes.size()); }
  void write_byte(uint8_t byte) noexcept { write(&byte, 1); }
  void write_u64(uint64_t value) noexcept;  // 8 little-endian bytes
  uint64_t finish() const noexcept;

 private:
  void compress(uint64_t block) noexcept;

  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;      // pending bytes, little-endian
  size_t tail_length_ = 0;
  uint64_t total_length_ = 0;
};

}  // namespace tarnwick::ir
