// Allocation failure inside the term library: a failed allocation surfaces as
// std::bad_alloc and leaves the thread's interning caches usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "builders.hpp"

namespace {

// -1: allocations succeed; 0: the next one fails.
thread_local int failing_allocation = -1;

void* allocate_or_fail(size_t size) {
  if (failing_allocation == 0) {
    failing_allocation = -1;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

// Every form of the global allocation functions is replaced, the non-throwing
// ones included, so that whatever form allocates, the matching release frees
// memory from the same allocator.
void* operator new(size_t size) { return allocate_or_fail(size); }
void* operator new[](size_t size) { return allocate_or_fail(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace tarnwick::ir {
namespace {
using namespace testing;

// Fresh pool indices, so every probe misses its cache and allocates.
uint64_t fresh_index() {
  static uint64_t next = uint64_t(1) << 40;
  return next++;
}

void arm(bool fail) { failing_allocation = fail ? 0 : -1; }

// Each interns fresh values into one cache, its allocation failing if asked.
const std::function<void(bool)> kInterns[] = {
    [](bool fail) {
      Node node = Node::literal(fresh_index());
      arm(fail);
      intern_node(std::move(node));
    },
    [](bool fail) {
      std::vector<Node> nodes{Node::literal(fresh_index()), Node::literal(fresh_index())};
      arm(fail);
      intern_node_list(std::move(nodes));
    },
    [](bool fail) {
      std::vector<Field> fields{field("a", Node::literal(fresh_index()))};
      arm(fail);
      intern_field_list(std::move(fields));
    },
    [](bool fail) {
      std::vector<Clause> clauses{{Node::literal(fresh_index()), Str()}};
      arm(fail);
      intern_clause_list(std::move(clauses));
    },
};

TEST(AllocationFailure, EveryCacheStaysUsableAfterAFailedInsert) {
  for (const auto& intern : kInterns) {
    EXPECT_THROW(intern(true), std::bad_alloc);
    arm(false);
    EXPECT_NO_THROW(intern(false));  // a stuck busy mark would abort here
  }
}

}  // namespace
}  // namespace tarnwick::ir
