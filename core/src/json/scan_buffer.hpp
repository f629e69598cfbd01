// The growable byte buffer that holds a string while its escapes are decoded.
// It reports a failed allocation as `false` instead of throwing, so the
// scanner itself never throws; one buffer is reused for every string of a scan.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarnwick::json::detail {

class ScanBuffer {
 public:
  ScanBuffer() = default;
  ScanBuffer(const ScanBuffer&) = delete;
  ScanBuffer& operator=(const ScanBuffer&) = delete;
  ~ScanBuffer() { std::free(data_); }

  void clear() noexcept { size_ = 0; }

  bool append(const unsigned char* bytes, std::size_t count) noexcept {
    if (!reserve(count)) return false;
    if (count != 0) std::memcpy(data_ + size_, bytes, count);
    size_ += count;
    return true;
  }

  // Appends the UTF-8 encoding of a Unicode scalar value.
  bool append_code_point(unsigned code_point) noexcept {
    if (!reserve(4)) return false;
    unsigned char* out = data_ + size_;
    if (code_point < 0x80) {
      out[0] = static_cast<unsigned char>(code_point);
      size_ += 1;
    } else if (code_point < 0x800) {
      out[0] = static_cast<unsigned char>(0xC0 | (code_point >> 6));
      out[1] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
      size_ += 2;
    } else if (code_point < 0x10000) {
      out[0] = static_cast<unsigned char>(0xE0 | (code_point >> 12));
      out[1] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
      size_ += 3;
    } else {
      out[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
      out[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
      out[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
      size_ += 4;
    }
    return true;
  }

  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(data_), size_};
  }

 private:
  bool reserve(std::size_t extra) noexcept {
    if (capacity_ - size_ >= extra) return true;
    std::size_t wanted = capacity_ < 64 ? 64 : capacity_ * 2;
    if (wanted - size_ < extra) wanted = size_ + extra;
    void* grown = std::realloc(data_, wanted);
    if (grown == nullptr) return false;
    data_ = static_cast<unsigned char*>(grown);
    capacity_ = wanted;
    return true;
  }

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tarnwick::json::detail
