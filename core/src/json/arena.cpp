// Block management of the document arena, with the per-thread cache of
// full-size blocks.
#include "json/arena.hpp"

#include <cstring>
#include <utility>

namespace tarnwick::json {

namespace detail {
struct ArenaBlock {
  ArenaBlock* next;
  std::size_t size;  // payload bytes
};
}  // namespace detail

namespace {
constexpr std::size_t kMaxBlockSize = std::size_t{1} << 20;
constexpr std::size_t kCachedBlocks = 4;
constexpr std::size_t kHeader = 16;  // keeps payloads 16-byte aligned like the block
}  // namespace

namespace {

// Freed blocks of kMaxBlockSize bytes, kept for this thread's next documents,
// and one freed first block: a stream of small documents (JSON Lines) then
// allocates nothing per document.
struct BlockCache {
  detail::ArenaBlock* head = nullptr;
  std::size_t count = 0;
  detail::ArenaBlock* first = nullptr;

  ~BlockCache() {
    while (head != nullptr) ::operator delete(std::exchange(head, head->next));
    ::operator delete(first);
  }
};

BlockCache& block_cache() noexcept {
  thread_local BlockCache cache;
  return cache;
}

}  // namespace

Arena::Arena(Arena&& other) noexcept
    : blocks_(std::exchange(other.blocks_, nullptr)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      limit_(std::exchange(other.limit_, nullptr)),
      next_block_size_(std::exchange(other.next_block_size_, kFirstBlockSize)) {}

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this != &other) {
    release();
    blocks_ = std::exchange(other.blocks_, nullptr);
    cursor_ = std::exchange(other.cursor_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    next_block_size_ = std::exchange(other.next_block_size_, kFirstBlockSize);
  }
  return *this;
}

Arena::~Arena() { release(); }

void Arena::release() noexcept {
  BlockCache& cache = block_cache();
  while (blocks_ != nullptr) {
    Block* block = std::exchange(blocks_, blocks_->next);
    if (block->size == kMaxBlockSize && cache.count < kCachedBlocks) {
      block->next = cache.head;
      cache.head = block;
      ++cache.count;
    } else if (block->size == kFirstBlockSize && cache.first == nullptr) {
      cache.first = block;
    } else {
      ::operator delete(block);
    }
  }
}

void* Arena::start_block(Block* block, std::size_t bytes) noexcept {
  block->next = blocks_;
  blocks_ = block;
  cursor_ = reinterpret_cast<char*>(block) + kHeader;
  limit_ = cursor_ + block->size;
  void* result = cursor_;
  cursor_ += bytes;
  return result;
}

void* Arena::allocate_slow(std::size_t bytes) {
  static_assert(sizeof(Block) <= kHeader);
  if (bytes > kMaxBlockSize / 2 || (bytes > next_block_size_ / 2 && block_cache().head == nullptr)) {
    // A large request gets a block of its own behind the current one, which
    // keeps serving small requests.
    auto* block = static_cast<Block*>(::operator new(kHeader + bytes));
    block->size = bytes;
    if (blocks_ == nullptr) {
      block->next = nullptr;
      blocks_ = block;
    } else {
      block->next = blocks_->next;
      blocks_->next = block;
    }
    return reinterpret_cast<char*>(block) + kHeader;
  }
  BlockCache& cache = block_cache();
  if (cache.head != nullptr) {
    Block* block = std::exchange(cache.head, cache.head->next);
    --cache.count;
    return start_block(block, bytes);
  }
  Block* block = next_block_size_ == kFirstBlockSize ? std::exchange(cache.first, nullptr) : nullptr;
  if (block == nullptr) {
    block = static_cast<Block*>(::operator new(kHeader + next_block_size_));
    block->size = next_block_size_;
  }
  if (next_block_size_ < kMaxBlockSize) next_block_size_ *= 2;
  return start_block(block, bytes);
}

std::string_view Arena::copy_text(std::string_view text) {
  if (text.empty()) return {};
  char* copy = static_cast<char*>(allocate(text.size()));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

}  // namespace tarnwick::json
