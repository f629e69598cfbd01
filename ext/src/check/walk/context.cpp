// Recording violations, folding exceptions, the back-edge stack and the
// positions the explanation memo keys by.
#include "check/walk/context.hpp"

#include <functional>
#include <string_view>
#include <variant>

#include "errors/fatal.hpp"
#include "errors/key_segment.hpp"

namespace tarnwick::check {

// A fatal fold sets `abort`, which every walk loop that tests `context.abort` stops on.
bool WalkContext::fold_exception() {
  bool fatal = errors::fold_exception(pending_error);
  if (fatal) abort = true;
  return fatal;
}

void WalkContext::record(const char* code, std::string expected, std::string value) {
  // At the cap the violation is only counted: its texts are dropped and nothing enters the store.
  if (violations->full()) {
    ++violations->omitted;
    return;
  }
  // The store owns the violation, and the list keeps the store position that `add` returns.
  violations->add(store_->add(errors::Violation{path, std::move(expected), std::move(value), code}));
}

void WalkContext::record_below(errors::PathSegment segment, const char* code, std::string expected,
                               std::string value) {
  if (violations->full()) {
    ++violations->omitted;
    return;
  }
  // The path is copied and the segment is appended to the copy, so the walk's own path is
  // unchanged.
  errors::Path below;
  below.reserve(path.size() + 1);
  below = path;
  below.push_back(std::move(segment));
  violations->add(store_->add(errors::Violation{std::move(below), std::move(expected), std::move(value), code}));
}

int WalkContext::recall(const ir::Node& node, const void* identity) {
  // The key combines the node, the value's identity, the path hash, its depth and the mode. The
  // same value met at another path or in another mode is therefore not answered from the memo.
  if (!memo_) return -1;
  const Explanation* explained = memo_->find(ExplainedPair(node, identity, position(), uint32_t(path.size()), mode));
  if (!explained) return -1;
  violations->append(explained->violations);
  return explained->member ? 1 : 0;
}

void WalkContext::keep_failure(const ir::Node& node, const void* identity, RecordMark before) {
  // The memo is created on the first failure kept.
  if (!memo_) memo_ = std::make_unique<ExplanationMemo>();
  memo_->keep(ExplainedPair(node, identity, position(), uint32_t(path.size()), mode),
              Explanation{false, violations->since(before)});
}

void WalkContext::end_memo(uint32_t store_size, size_t listed) {
  if (memo_) memo_.reset();
  // Nothing was stored since the outermost scope opened, so there is nothing to reclaim.
  if (store_->size() == store_size) return;
  bool names_new = false;
  for (size_t i = listed; i < violations->listed.size() && !names_new; ++i)
    names_new = violations->listed[i] >= store_size;
  // No list entry since `listed` names a new violation, so every new one is unreferenced and
  // truncation drops them all.
  if (!names_new) {
    store_->truncate(store_size);
    return;
  }
  // Referenced new violations are packed just past `store_size` in order of first mention.
  // `moved_to` maps each old position to its new one, so a violation listed twice moves once. For
  // example, with `store_size` 10 and listed positions 14, 12, 14: 14 goes to 10, 12 goes to 11,
  // and the third entry reuses 10.
  std::vector<uint32_t> moved_to(store_->size() - store_size, UINT32_MAX);
  std::vector<errors::Violation> kept;
  for (size_t i = listed; i < violations->listed.size(); ++i) {
    uint32_t& position = violations->listed[i];
    if (position < store_size) continue;
    uint32_t& target = moved_to[position - store_size];
    if (target == UINT32_MAX) {
      target = store_size + uint32_t(kept.size());
      kept.push_back(store_->take(position));
    }
    position = target;
  }
  // Truncation comes before re-adding, so the kept violations are appended at exactly the
  // positions assigned above.
  store_->truncate(store_size);
  for (errors::Violation& violation : kept) store_->add(std::move(violation));
}

namespace {

uint64_t mix(uint64_t h, uint64_t word) noexcept {
  // This folds a word into `h` in an order-dependent way, so a path's hash depends on the order of
  // its segments.
  h ^= word + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

uint64_t segment_hash(const errors::PathSegment& segment) noexcept {
  struct Hash {
    uint64_t operator()(const errors::KeySegment& key) const noexcept {
      return std::hash<std::string_view>{}(key.text());
    }
    uint64_t operator()(const errors::IntKeySegment& key) const noexcept { return mix(1, uint64_t(key.value)); }
    uint64_t operator()(const errors::BigIntKeySegment& key) const noexcept {
      return mix(2, std::hash<std::string_view>{}(key.decimal));
    }
    uint64_t operator()(const errors::IndexSegment& index) const noexcept { return mix(3, index.index); }
  };
  // The variant index is mixed in, so segments of different kinds with equal payloads, such as int
  // key 3 and index 3, hash apart.
  return mix(segment.index(), std::visit(Hash{}, segment));
}

}  // namespace

uint64_t WalkContext::position() {
  // Only the missing prefix hashes are computed. `pop_segment` trims this cache as the path
  // shrinks, so each entry matches the current prefix. The empty path, and the parent of the first
  // segment, hash to 0.
  while (positions_.size() < path.size()) {
    uint64_t parent = positions_.empty() ? 0 : positions_.back();
    positions_.push_back(mix(parent, segment_hash(path[positions_.size()])));
  }
  return path.empty() ? 0 : positions_[path.size() - 1];
}

void IndexStep::push_index(WalkContext& context, size_t index) {
  context.path.push_back(errors::IndexSegment{index});
}

void KeyStep::push_key(WalkContext& context, PyObject* key) {
  // Rendering the key may set a pending error, and `note_pending` turns it into an abort.
  context.path.push_back(errors::key_segment(key, context.pending_error));
  context.note_pending();
}

void FieldStep::push_field(WalkContext& context, const ir::Text& name) {
  context.path.push_back(errors::KeySegment::borrowing(name));
}

WalkContext::Entry WalkContext::enter_definition(const void* identity, ir::DefinitionIndex index) noexcept {
  // The same definition entered for another identity is not a cycle.
  for (uint32_t i = 0; i < active_count_; ++i)
    if (active_[i].identity == identity && active_[i].index == index) return Entry::Cycle;
  // Full is tested after Cycle, so a repeat on a full stack is still reported as a cycle.
  if (active_count_ == kMaxActiveDefinitions) return Entry::Full;
  active_[active_count_++] = {identity, index};
  return Entry::Entered;
}

uint32_t WalkContext::nesting_allowance() const noexcept {
  // Each nested container opens one more definition and, through the union
  // and the container, about three more dispatches; a margin keeps well off
  // both guards, so the general walk would not have refused the value.
  const uint32_t by_definitions = kMaxActiveDefinitions - active_count_;
  // The comparison guards against unsigned underflow near the limit. For example, depth 100 gives
  // (512-100-16)/4 = 99; with 30 definitions active, `by_definitions` is 98, so 98 is returned.
  const uint32_t by_dispatches = depth + 16 < kMaxNesting ? (kMaxNesting - depth - 16) / 4 : 0;
  return by_definitions < by_dispatches ? by_definitions : by_dispatches;
}

}  // namespace tarnwick::check
