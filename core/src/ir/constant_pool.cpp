// The constants pool and its deduplicating key index.
#include "ir/constant_pool.hpp"

#include <cstring>
#include <tuple>

namespace tarnwick::ir {
namespace {

// Written by the first installation only: the extension installs on every
// module exec, and threads retain and release handles all the while.
constinit HandleOps handle_ops{};

void retain(Handle h) noexcept { if (h && handle_ops.retain) handle_ops.retain(h); }
void release(Handle h) noexcept { if (h && handle_ops.release) handle_ops.release(h); }

}  // namespace

void install_handle_ops(HandleOps ops) noexcept {
  static const bool installed = (handle_ops = ops, true);  // a thread-safe once
  (void)installed;
}

bool PoolKey::operator<(const PoolKey& other) const noexcept {
  if (tag != other.tag) return tag < other.tag;
  switch (tag) {
    case Tag::None:
      return false;
    case Tag::Bool:
    case Tag::Int:
      return integer < other.integer;
    case Tag::Float:
      // Bitwise order: NaN never reaches a Float key, and -0.0 was folded.
      return std::memcmp(&real, &other.real, sizeof real) < 0;
    case Tag::Str:
    case Tag::Bytes:
      return bytes < other.bytes;
    case Tag::Identity:
      return identity < other.identity;
  }
  return false;
}

ConstantPool::ConstantPool(const ConstantPool& other) : objects_(other.objects_), index_(other.index_) {
  for (Handle h : objects_) retain(h);
}

ConstantPool& ConstantPool::operator=(ConstantPool other) noexcept {
  std::swap(objects_, other.objects_);
  std::swap(index_, other.index_);
  return *this;
}

ConstantPool::~ConstantPool() {
  for (Handle h : objects_) release(h);
}

PoolIndex ConstantPool::insert(Handle object, PoolKey key) {
  // Looked up before inserting: `emplace` would allocate a map node even for
  // a key already present, and most inserts of a build repeat a constant.
  auto position = index_.lower_bound(key);
  if (position != index_.end() && !(key < position->first)) return position->second;
  position = index_.emplace_hint(position, std::move(key), PoolIndex(objects_.size()));
  retain(object);
  objects_.push_back(object);
  return position->second;
}

}  // namespace tarnwick::ir
