// Shared immutable arrays with intrusive atomic strong and weak counts.
//
// Every shared part of a term (a boxed child node, a node list, a field list,
// a clause list, a constraint list, a name text) is one `SharedArray<T>`: a
// header followed by its elements in one allocation, so a traversal touches
// one block per list. Strong references (`Ref`) keep the elements alive; weak
// references (`WeakRef`) keep only the memory, which lets the per-thread
// interning caches point at objects without keeping them alive.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>

namespace tarnwick::ir {

// Type-erased header shared by every array. The weak count includes one
// reference held collectively by all strong references.
struct SharedHeader {
  std::atomic<uint32_t> strong{1};
  std::atomic<uint32_t> weak{1};
  size_t size = 0;
  void (*dispose)(SharedHeader*) = nullptr;  // destroys the elements only

  void retain() noexcept { strong.fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept {
    if (strong.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      dispose(this);
      release_weak();
    }
  }
  void retain_weak() noexcept { weak.fetch_add(1, std::memory_order_relaxed); }
  void release_weak() noexcept {
    if (weak.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(this);
  }
  // Takes a strong reference if the object is still alive.
  bool try_retain() noexcept {
    uint32_t count = strong.load(std::memory_order_relaxed);
    while (count != 0) {
      if (strong.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
    }
    return false;
  }
};

template <typename T>
class SharedArray : public SharedHeader {
 public:
  // Allocates an array of `count` elements, each made by `make(i)`.
  template <typename Make>
  static SharedArray* create(size_t count, Make&& make) {
    void* memory = ::operator new(elements_offset() + count * sizeof(T));
    auto* array = new (memory) SharedArray();
    array->dispose = &dispose_elements;
    T* items = array->data();
    for (size_t i = 0; i < count; ++i) {
      new (items + i) T(make(i));
      array->size = i + 1;
    }
    return array;
  }

  T* data() noexcept {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + elements_offset());
  }
  const T* data() const noexcept {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + elements_offset());
  }
  std::span<const T> items() const noexcept { return {data(), size}; }

 private:
  SharedArray() = default;
  static constexpr size_t elements_offset() noexcept {
    return (sizeof(SharedArray) + alignof(T) - 1) / alignof(T) * alignof(T);
  }
  static void dispose_elements(SharedHeader* header) noexcept {
    auto* array = static_cast<SharedArray*>(header);
    T* items = array->data();
    for (size_t i = array->size; i > 0; --i) items[i - 1].~T();
  }
};

// Owning strong reference; nullptr-able.
template <typename T>
class Ref {
 public:
  Ref() noexcept = default;
  static Ref adopt(T* raw) noexcept { Ref r; r.ptr_ = raw; return r; }
  static Ref share(T* raw) noexcept { if (raw) raw->retain(); return adopt(raw); }
  Ref(const Ref& other) noexcept : ptr_(other.ptr_) { if (ptr_) ptr_->retain(); }
  Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Ref& operator=(Ref other) noexcept { std::swap(ptr_, other.ptr_); return *this; }
  ~Ref() { if (ptr_) ptr_->release(); }

  T* get() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  T* detach() noexcept { return std::exchange(ptr_, nullptr); }
  // True when this is the only strong reference (nobody else can observe it).
  bool unique() const noexcept {
    return ptr_ && ptr_->strong.load(std::memory_order_acquire) == 1;
  }

 private:
  T* ptr_ = nullptr;
};

// Weak reference: keeps the memory, never the elements.
template <typename T>
class WeakRef {
 public:
  WeakRef() noexcept = default;
  explicit WeakRef(T* raw) noexcept : ptr_(raw) { if (ptr_) ptr_->retain_weak(); }
  WeakRef(const WeakRef&) = delete;
  WeakRef& operator=(const WeakRef&) = delete;
  ~WeakRef() { if (ptr_) ptr_->release_weak(); }

  void reset(T* raw) noexcept {
    if (raw) raw->retain_weak();
    if (ptr_) ptr_->release_weak();
    ptr_ = raw;
  }
  // A strong reference if the object is alive, else an empty one.
  Ref<T> lock() const noexcept {
    if (ptr_ && ptr_->try_retain()) return Ref<T>::adopt(ptr_);
    return {};
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace tarnwick::ir
