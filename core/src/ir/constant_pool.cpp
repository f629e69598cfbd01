// The constants pool and its deduplicating key index.
#include "ir/constant_pool.hpp"

#include <algorithm>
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

PoolKeys::PoolKeys(std::vector<std::pair<PoolKey, PoolIndex>> entries) : entries_(std::move(entries)) {
  std::sort(entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<PoolIndex> PoolKeys::find(const PoolKey& key) const noexcept {
  auto position = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const auto& entry, const PoolKey& k) { return entry.first < k; });
  if (position == entries_.end() || key < position->first) return std::nullopt;
  return position->second;
}

ConstantPool::ConstantPool(const ConstantPool& other)
    : base_(other.base_), base_keys_(other.base_keys_), base_size_(other.base_size_),
      objects_(other.objects_), index_(other.index_) {
  for (Handle h : objects_) retain(h);
}

ConstantPool& ConstantPool::operator=(ConstantPool other) noexcept {
  std::swap(base_, other.base_);
  std::swap(base_keys_, other.base_keys_);
  std::swap(base_size_, other.base_size_);
  std::swap(objects_, other.objects_);
  std::swap(index_, other.index_);
  return *this;
}

ConstantPool::~ConstantPool() {
  for (Handle h : objects_) release(h);
}

ConstantPool ConstantPool::layered_over(const ConstantPool& base, const PoolKeys& base_keys) noexcept {
  ConstantPool layered;
  layered.base_ = &base;
  layered.base_keys_ = &base_keys;
  layered.base_size_ = base.size();
  return layered;
}

PoolIndex ConstantPool::insert(Handle object, PoolKey key) {
  if (base_keys_)
    if (std::optional<PoolIndex> in_base = base_keys_->find(key)) return *in_base;
  // Looked up before inserting: `emplace` would allocate a map node even for
  // a key already present, and most inserts of a build repeat a constant.
  auto position = index_.lower_bound(key);
  if (position != index_.end() && !(key < position->first)) return position->second;
  position = index_.emplace_hint(position, std::move(key), PoolIndex(size()));
  retain(object);
  objects_.push_back(object);
  return position->second;
}

void ConstantPool::stand_alone() {
  index_.clear();
  if (!base_) return;
  std::vector<Handle> all;
  all.reserve(size());
  all.insert(all.end(), base_->objects_.begin(), base_->objects_.end());
  all.insert(all.end(), objects_.begin(), objects_.end());
  for (size_t i = 0; i < base_size_; ++i) retain(all[i]);
  objects_ = std::move(all);
  base_ = nullptr;
  base_keys_ = nullptr;
  base_size_ = 0;
}

}  // namespace tarnwick::ir
