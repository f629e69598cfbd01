// `ConstantPool`: the ordered strong references to the Python objects a term
// needs (literal constants, classes, bounds, divisors, predicates). Nodes hold
// indices into it. The core never looks inside an object: it holds opaque
// handles whose reference counting the extension supplies (the C++ tests
// install stubs). While a schema is built, a key index deduplicates inserts.
// A pool can be layered over a sealed one, so that extending a large schema
// (a relation query, `v | None`) costs what the extension adds, not the size
// of what it extends.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// The keys of a sealed pool's objects, sorted for lookup: built once per
// sealed pool by whoever can read the objects, and shared by every pool
// layered over it.
class PoolKeys {
 public:
  PoolKeys() = default;
  explicit PoolKeys(std::vector<std::pair<PoolKey, PoolIndex>> entries);

  std::optional<PoolIndex> find(const PoolKey& key) const noexcept;

 private:
  std::vector<std::pair<PoolKey, PoolIndex>> entries_;  // sorted by key
};

class ConstantPool {
 public:
  ConstantPool() = default;
  ConstantPool(const ConstantPool& other);  // new strong reference per own object
  ConstantPool(ConstantPool&& other) noexcept = default;
  ConstantPool& operator=(ConstantPool other) noexcept;
  ~ConstantPool();

  // An empty extension of the stand-alone pool `base`: its first indices
  // read `base`, an insert finds `base`'s objects through `base_keys`, and
  // only the objects inserted afterwards are its own. `base` and `base_keys`
  // must outlive it and every copy of it (`stand_alone` ends that).
  static ConstantPool layered_over(const ConstantPool& base, const PoolKeys& base_keys) noexcept;

  // The existing index for `key`, or a new entry holding a new reference.
  PoolIndex insert(Handle object, PoolKey key);
  // Makes the pool self-contained, as a sealed schema keeps it: a layered
  // pool takes its own reference to each object of its base, and the key
  // index is dropped.
  void stand_alone();

  size_t size() const noexcept { return base_size_ + objects_.size(); }
  // The object at `index`, or null outside the pool.
  Handle at(PoolIndex index) const noexcept {
    if (index < base_size_) return base_->objects_[index];
    index -= base_size_;
    return index < objects_.size() ? objects_[index] : nullptr;
  }
  // The objects the pool holds a reference to: every object of a stand-alone
  // pool, the additions alone of a layered one.
  const std::vector<Handle>& objects() const noexcept { return objects_; }

 private:
  const ConstantPool* base_ = nullptr;
  const PoolKeys* base_keys_ = nullptr;
  size_t base_size_ = 0;
  std::vector<Handle> objects_;
  std::map<PoolKey, PoolIndex> index_;  // keys of the own objects
};

}  // namespace tarnwick::ir
