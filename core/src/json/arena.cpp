// Block management of the document arena.
#include "json/arena.hpp"

#include <cstring>
#include <utility>

namespace tarnwick::json {
namespace {
constexpr std::size_t kMaxBlockSize = std::size_t{1} << 20;
constexpr std::size_t kHeader = 16;  // keeps payloads 16-byte aligned like the block
}  // namespace

Arena::Arena(Arena&& other) noexcept
    : blocks_(std::exchange(other.blocks_, nullptr)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      limit_(std::exchange(other.limit_, nullptr)),
      next_block_size_(std::exchange(other.next_block_size_, 4096)) {}

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this != &other) {
    release();
    blocks_ = std::exchange(other.blocks_, nullptr);
    cursor_ = std::exchange(other.cursor_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    next_block_size_ = std::exchange(other.next_block_size_, 4096);
  }
  return *this;
}

Arena::~Arena() { release(); }

void Arena::release() noexcept {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void* Arena::allocate_slow(std::size_t bytes) {
  static_assert(sizeof(Block) <= kHeader);
  if (bytes > next_block_size_ / 2) {
    // A large request gets a block of its own behind the current one, which
    // keeps serving small requests.
    auto* block = static_cast<Block*>(::operator new(kHeader + bytes));
    if (blocks_ == nullptr) {
      block->next = nullptr;
      blocks_ = block;
    } else {
      block->next = blocks_->next;
      blocks_->next = block;
    }
    return reinterpret_cast<char*>(block) + kHeader;
  }
  auto* block = static_cast<Block*>(::operator new(kHeader + next_block_size_));
  block->next = blocks_;
  blocks_ = block;
  cursor_ = reinterpret_cast<char*>(block) + kHeader;
  limit_ = cursor_ + next_block_size_;
  if (next_block_size_ < kMaxBlockSize) next_block_size_ *= 2;
  void* result = cursor_;
  cursor_ += bytes;
  return result;
}

std::string_view Arena::copy_text(std::string_view text) {
  if (text.empty()) return {};
  char* copy = static_cast<char*>(allocate(text.size()));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

}  // namespace tarnwick::json
