// A bump allocator for the nodes and texts of one parsed document: blocks that
// grow geometrically up to 1 MiB, freed all at once with the document. Each
// thread keeps up to four freed 1 MiB blocks for its next documents, so that
// parsing large documents one after another reuses memory that is already
// mapped instead of faulting in fresh pages every time. Only trivially
// destructible objects live in it. Allocation failure throws std::bad_alloc,
// which parse_document turns into a result.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>

namespace tarnwick::json {

namespace detail {
struct ArenaBlock;
}  // namespace detail

class Arena {
 public:
  Arena() = default;
  Arena(Arena&& other) noexcept;
  Arena& operator=(Arena&& other) noexcept;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // `bytes` bytes aligned for any object of the document (8 bytes).
  void* allocate(std::size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (static_cast<std::size_t>(limit_ - cursor_) < bytes) return allocate_slow(bytes);
    void* result = cursor_;
    cursor_ += bytes;
    return result;
  }

  template <class T>
  T* allocate_array(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= 8);
    if (count > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate(count * sizeof(T)));
  }

  std::string_view copy_text(std::string_view text);

 private:
  static constexpr std::size_t kAlign = 8;
  static constexpr std::size_t kFirstBlockSize = 4096;
  using Block = detail::ArenaBlock;

  void* allocate_slow(std::size_t bytes);
  void* start_block(Block* block, std::size_t bytes) noexcept;
  void release() noexcept;

  Block* blocks_ = nullptr;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  std::size_t next_block_size_ = kFirstBlockSize;  // grows to 1 MiB
};

}  // namespace tarnwick::json
