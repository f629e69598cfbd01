// Per-thread hash-consing caches for nodes and shared lists.
#include "ir/interning.hpp"

#include <array>
#include <bit>
#include <cstdlib>
#include <span>
#include <string_view>

namespace tarnwick::ir {
namespace {

constexpr uint64_t kMultiplier = 0xf1357aea2e62a9c5ULL;
// Each cache is a direct-mapped table of this many slots per thread, with one entry per slot. It
// is a power of two, so `slot_of` can mask.
constexpr size_t kSlots = 1024;

struct ShallowHash {
  uint64_t state = 0;
  // Each word is added before the multiply, so the order in which words are absorbed changes the
  // result.
  void absorb(uint64_t word) noexcept { state = (state + word) * kMultiplier; }
  void absorb_pointer(const void* p) noexcept { absorb(reinterpret_cast<uintptr_t>(p)); }
  // The rotation moves state bits 12..21 to bits 38..47, the ones `slot_of` reads.
  uint64_t finish() const noexcept { return std::rotl(state, 26); }
};

uint64_t shallow_hash(const Node& node) noexcept;

// Bits 38..47 of the finished hash pick one of the 1024 slots. Different values landing in one
// slot replace each other's entry.
size_t slot_of(uint64_t hash) noexcept { return (hash >> 38) & (kSlots - 1); }

// Names are hashed by content because `shallow_equal` compares them by value, not by address.
uint64_t name_hash(std::string_view name) noexcept {  // FNV-1a, then mixed
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ULL;
  return h ^ (h >> 29);
}

// Compares kind, flag, index and payload addresses, never the children's contents. Two nodes match
// only when their children are the very same interned storage.
bool shallow_equal(const Node& a, const Node& b) noexcept {
  return a.kind() == b.kind() && a.flag() == b.flag() && a.index() == b.index() &&
         a.first_payload() == b.first_payload() && a.second_payload() == b.second_payload();
}

// Must agree with the Field `absorb_element`: required flag, name by value, node shallowly, so
// that equal fields hash equal.
bool shallow_equal(const Field& a, const Field& b) noexcept {
  return a.required == b.required && a.name_view() == b.name_view() && shallow_equal(a.node, b.node);
}

bool shallow_equal(const Clause& a, const Clause& b) noexcept {
  return shallow_equal(a.key, b.key) && shallow_equal(a.value, b.value);
}

void absorb_element(ShallowHash& h, const Node& node) noexcept { h.absorb(shallow_hash(node)); }
void absorb_element(ShallowHash& h, const Clause& clause) noexcept {
  h.absorb(shallow_hash(clause.key));
  h.absorb(shallow_hash(clause.value));
}
void absorb_element(ShallowHash& h, const Field& field) noexcept {
  h.absorb(name_hash(field.name_view()));
  h.absorb(field.required ? 1 : 0);
  h.absorb(shallow_hash(field.node));
}

// The size seeds the state, and at most the first four elements are absorbed. Two ten-member
// unions that differ only from the fifth member on land in one slot, and `shallow_equal` tells
// them apart.
template <typename T>
uint64_t list_hash(std::span<const T> items) noexcept {
  ShallowHash h;
  h.state = uint64_t(items.size()) * kMultiplier;
  for (size_t i = 0; i < items.size() && i < 4; ++i) absorb_element(h, items[i]);
  return h.finish();
}

// A cache of weak references, guarded against re-entrant use on its thread.
template <typename T>
class Cache {
 public:
  template <typename Matches, typename Create>
  Ref<SharedArray<T>> probe(uint64_t hash, Matches&& matches, Create&& create) {
    // Taken before the slot is touched, so a `matches` or `create` callback that re-entered this
    // cache aborts before reaching the slot.
    BusyScope scope(busy_);
    WeakRef<SharedArray<T>>& slot = slots_[slot_of(hash)];
    Ref<SharedArray<T>> found = slot.lock();
    if (!found || !matches(*found.get())) {
      found = create();  // may throw std::bad_alloc: the scope still ends
      slot.reset(found.get());
    }
    return found;
  }

 private:
  // Marks the cache busy for one probe and clears the mark on every way out.
  class BusyScope {
   public:
    explicit BusyScope(bool& busy) : busy_(busy) {
      if (busy_) std::abort();  // an internal defect: interning re-entered itself
      busy_ = true;
    }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    bool& busy_;
  };

  std::array<WeakRef<SharedArray<T>>, kSlots> slots_;
  bool busy_ = false;
};

struct Caches {
  Cache<Node> nodes;
  Cache<Node> node_lists;
  Cache<Field> field_lists;
  Cache<Clause> clause_lists;
};

// Thread-local, so no locking is needed. Lists interned on different threads are distinct storage
// and never shallow-equal.
Caches& caches() {
  thread_local Caches instance;
  return instance;
}

template <typename T>
Ref<SharedArray<T>> allocate(std::span<T> items) {
  return Ref<SharedArray<T>>::adopt(
      SharedArray<T>::create(items.size(), [&](size_t i) { return std::move(items[i]); }));
}

template <typename T>
Ref<SharedArray<T>> intern_list(Cache<T>& cache, std::span<T> items) {
  return cache.probe(
      list_hash(std::span<const T>(items)),
      [&](const SharedArray<T>& existing) {
        if (existing.size != items.size()) return false;
        for (size_t i = 0; i < items.size(); ++i)
          if (!shallow_equal(existing.data()[i], items[i])) return false;
        return true;
      },
      [&] { return allocate(items); });
}

template <typename T>
Ref<SharedArray<T>> immortal(std::vector<T> items) {
  auto list = allocate(std::span<T>(items));
  // The extra reference keeps the count from ever reaching zero. These lists bypass the caches, so
  // every thread shares them.
  list->retain();  // process-wide constant: never freed
  return list;
}

// A node absorbs its kind, then its flag, index or payload identities; never
// the contents of its children.
uint64_t shallow_hash(const Node& node) noexcept {
  ShallowHash h;
  h.absorb(uint64_t(node.kind()));
  switch (node.kind()) {
    case NodeKind::Anything:
      h.absorb(node.flag());
      break;
    case NodeKind::Literal:
    case NodeKind::Instance:
    case NodeKind::BackEdge:
    case NodeKind::Placeholder:
      h.absorb(node.index());
      break;
    case NodeKind::Sequence:
    case NodeKind::Set:
      h.absorb(node.flag());
      h.absorb_pointer(node.first_payload());
      if (node.kind() == NodeKind::Sequence) h.absorb_pointer(node.second_payload());
      break;
    case NodeKind::Dict:
    case NodeKind::Refined:
      h.absorb_pointer(node.first_payload());
      h.absorb_pointer(node.second_payload());
      break;
    case NodeKind::Union:
    case NodeKind::Intersection:
    case NodeKind::Object:
    case NodeKind::Complement:
      h.absorb_pointer(node.first_payload());
      break;
    // Kinds not listed absorb their kind alone, so all nodes of such a kind share one slot and are
    // told apart only by `shallow_equal`.
    default:
      break;
  }
  return h.finish();
}

}  // namespace

// A one-element array. The node is moved in only on a miss, and a shallowly equal node returns the
// existing storage, giving one identity to equal subterms.
NodeRef intern_node(Node node) {
  return caches().nodes.probe(
      shallow_hash(node),
      [&](const NodeArray& existing) { return shallow_equal(existing.data()[0], node); },
      [&] { return NodeRef::adopt(NodeArray::create(1, [&](size_t) { return std::move(node); })); });
}

NodeList intern_node_list(std::vector<Node> nodes) { return intern_node_list_moving(nodes); }

NodeList intern_node_list_moving(std::span<Node> nodes) {
  // Every empty list is the same immortal list, never a cache entry.
  if (nodes.empty()) return empty_node_list();
  return intern_list(caches().node_lists, nodes);
}

FieldList intern_field_list(std::vector<Field> fields) {
  if (fields.empty()) return empty_field_list();
  return intern_list(caches().field_lists, std::span<Field>(fields));
}

ClauseList intern_clause_list(std::vector<Clause> clauses) {
  if (clauses.empty()) return empty_clause_list();
  // One clause whose key and value are both Anything and neither spelled `any` becomes the shared
  // open list. A spelled form is interned separately, so it keeps its own identity.
  if (clauses.size() == 1 && clauses[0].key.kind() == NodeKind::Anything &&
      clauses[0].value.kind() == NodeKind::Anything && !clauses[0].key.spelled_any() &&
      !clauses[0].value.spelled_any())
    return open_clause_list();
  return intern_list(caches().clause_lists, std::span<Clause>(clauses));
}

// Constraint lists and single-clause lists are allocated fresh each time, not interned, so
// identical contents get different identities.
ConstraintList make_constraint_list(std::vector<Constraint> constraints) {
  return allocate(std::span<Constraint>(constraints));
}

ClauseList make_single_clause_list(Clause clause) {
  std::vector<Clause> one;
  one.push_back(std::move(clause));
  return allocate(std::span<Clause>(one));
}

NodeList empty_node_list() {
  static const NodeList list = immortal(std::vector<Node>{});
  return list;
}

FieldList empty_field_list() {
  static const FieldList list = immortal(std::vector<Field>{});
  return list;
}

ClauseList empty_clause_list() {
  static const ClauseList list = immortal(std::vector<Clause>{});
  return list;
}

ClauseList open_clause_list() {
  static const ClauseList list = immortal(std::vector<Clause>{Clause{Node::anything(), Node::anything()}});
  return list;
}

}  // namespace tarnwick::ir
