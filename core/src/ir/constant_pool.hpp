// `ConstantPool`: the ordered strong references to the Python objects a term
// needs (literal constants, classes, bounds, divisors, predicates). Nodes hold
// indices into it. The core never looks inside an object: it holds opaque
// handles whose reference counting the extension supplies (the C++ tests
// install stubs). While a schema is built, a key index deduplicates inserts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ir/node.hpp"

struct _object;  // the interpreter's object type, opaque here

namespace tarnwick::ir {

using Handle = _object*;

// Reference counting of handles, installed by the embedding layer. The first
// installation is final: later calls change nothing.
struct HandleOps {
  void (*retain)(Handle) = nullptr;
  void (*release)(Handle) = nullptr;
};
void install_handle_ops(HandleOps ops) noexcept;

// The value key under which an inserted object is deduplicated. Exact None,
// bool, 64-bit int, non-NaN float (with -0.0 folded into 0.0), str and bytes
// compare by value; everything else by identity.
struct PoolKey {
  enum class Tag : uint8_t { None, Bool, Int, Float, Str, Bytes, Identity };
  Tag tag = Tag::Identity;
  int64_t integer = 0;   // Bool, Int
  double real = 0.0;     // Float
  std::string bytes;     // Str (UTF-8), Bytes
  Handle identity = nullptr;

  static PoolKey none() { return tagged(Tag::None); }
  static PoolKey boolean(bool b) { PoolKey k = tagged(Tag::Bool); k.integer = b; return k; }
  static PoolKey int64(int64_t i) { PoolKey k = tagged(Tag::Int); k.integer = i; return k; }
  static PoolKey real_number(double d) { PoolKey k = tagged(Tag::Float); k.real = d + 0.0; return k; }
  static PoolKey str(std::string utf8) { PoolKey k = tagged(Tag::Str); k.bytes = std::move(utf8); return k; }
  static PoolKey byte_string(std::string b) { PoolKey k = tagged(Tag::Bytes); k.bytes = std::move(b); return k; }
  static PoolKey of_identity(Handle h) { PoolKey k = tagged(Tag::Identity); k.identity = h; return k; }

  bool operator<(const PoolKey& other) const noexcept;

 private:
  static PoolKey tagged(Tag t) { PoolKey k; k.tag = t; return k; }
};

class ConstantPool {
 public:
  ConstantPool() = default;
  ConstantPool(const ConstantPool& other);  // new strong reference per object
  ConstantPool(ConstantPool&& other) noexcept = default;
  ConstantPool& operator=(ConstantPool other) noexcept;
  ~ConstantPool();

  // The existing index for `key`, or a new entry holding a new reference.
  PoolIndex insert(Handle object, PoolKey key);
  // Rebuilds the key index over the existing objects with `key_of`, keeping
  // every object at its index (used when a sealed pool is extended).
  template <typename KeyOf>
  void rebuild_index(KeyOf&& key_of) {
    index_.clear();
    for (size_t i = 0; i < objects_.size(); ++i) index_.emplace(key_of(objects_[i]), PoolIndex(i));
  }
  // Drops the key index; the pool becomes the object sequence alone.
  void drop_index() noexcept { index_.clear(); }

  size_t size() const noexcept { return objects_.size(); }
  // The object at `index`, or null outside the pool.
  Handle at(PoolIndex index) const noexcept {
    return index < objects_.size() ? objects_[index] : nullptr;
  }
  const std::vector<Handle>& objects() const noexcept { return objects_; }

 private:
  std::vector<Handle> objects_;
  std::map<PoolKey, PoolIndex> index_;
};

}  // namespace tarnwick::ir
