// `WalkContext`: the state of one membership check, created by an entry point
// and dropped when it returns. Nothing in it outlives the call and nothing in
// it is shared between threads; the schema and the precompute it reads are
// immutable.
//
// Sub-walks (union branches, complements, clause matching) swap in their own
// mode and violation list for a while (`SubWalk`) and share everything else:
// the depth counter, the back-edge stack, the pending error and the abort
// flag, and, while explaining, the store of violations and the explanation
// memo.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "check/walk/dict_failures.hpp"
#include "check/walk/explanation_memo.hpp"
#include "check/walk/key_order_hints.hpp"
#include "check/walk/mode.hpp"
#include "check/walk/precompute.hpp"
#include "check/walk/stack_limit.hpp"
#include "check/walk/violation_list.hpp"
#include "errors/path.hpp"
#include "errors/violation.hpp"
#include "ir/schema.hpp"
#include "py/owned.hpp"

namespace tarnwick::check {

inline constexpr uint32_t kMaxNesting = 512;            // open node dispatches
inline constexpr uint32_t kMaxActiveDefinitions = 128;  // simultaneous back-edge expansions

class WalkContext {
 public:
  // `precompute` may be null: names are then made per lookup and patterns
  // compiled on the spot. A deciding walk has no violation list or store.
  WalkContext(const ir::ConstantPool& pool, const std::vector<ir::Node>& definitions,
              const Precompute* precompute, WalkMode mode, ViolationList* violations,
              ViolationStore* store) noexcept
      : mode(mode), violations(violations), pool(pool), definitions(definitions), precompute(precompute),
        store_(store),
        stack_limit_(mode == WalkMode::Decide
                         ? 0
                         : explaining_stack_limit(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))),
        explaining_(mode != WalkMode::Decide) {}

  // The dispatcher (dispatch.hpp): whether `value` is a member of `node`.
  // `Value` is one of the value adapters described in walk.hpp.
  template <typename Value>
  bool check(const ir::Node& node, const Value& value);

  bool recording() const noexcept { return mode != WalkMode::Decide; }
  // Decide and FailFast stop at the first failure inside a node.
  bool stops_at_first_failure() const noexcept { return mode != WalkMode::Collect; }

  // Folds the Python exception currently set (see errors/fatal.hpp): an
  // ordinary one is discarded, a fatal one becomes the pending error and
  // aborts the walk. Returns whether it was fatal.
  bool fold_exception();
  // After a rendering that may have met a fatal signal.
  void note_pending() noexcept {
    if (pending_error) abort = true;
  }

  // The number of violations recorded in the current list (listed or
  // counted past the cap), and rewinding the list to an earlier mark
  // (callers check `recording()`).
  size_t recorded() const noexcept { return violations->recorded(); }
  RecordMark mark() const noexcept { return violations->mark(); }
  void rewind(RecordMark mark) { violations->rewind(mark); }
  const errors::Violation& violation(uint32_t position) const noexcept { return store_->at(position); }

  // Whether an explaining walk has reached its native stack limit
  // (stack_limit.hpp); a deciding walk is bounded by the nesting count.
  bool stack_spent() const noexcept {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < stack_limit_;
  }

  // Appends a violation at the current path (callers check `recording()`);
  // past the list's cap it is only counted.
  void record(const char* code, std::string expected, std::string value);
  // The same, one segment below the current path.
  void record_below(errors::PathSegment segment, const char* code, std::string expected, std::string value);

  // The back-edge guard: pushes (identity, definition) unless it is already
  // active (a cycle) or the stack is full.
  enum class Entry { Entered, Cycle, Full };
  Entry enter_definition(const void* identity, ir::DefinitionIndex index) noexcept;
  void leave_definition() noexcept { --active_count_; }
  // How many more containers a value entering a definition now may nest
  // before some part of it would meet the back-edge or nesting guard.
  uint32_t nesting_allowance() const noexcept;

  // The key order hints of records read key by key (key_order_hints.hpp),
  // made on first use.
  KeyOrderHints& key_order_hints() {
    if (!key_order_hints_) key_order_hints_ = std::make_unique<KeyOrderHints>();
    return *key_order_hints_;
  }

  // Whether the call explains (validate) rather than only decides
  // (is_valid), whatever the mode of the current sub-walk.
  bool explaining() const noexcept { return explaining_; }

  // The notes on failed dicts (dict_failures.hpp), kept by an explaining
  // call only; null for a deciding one.
  DictFailures* dict_failures() {
    if (!explaining_) return nullptr;
    if (!dict_failures_) dict_failures_ = std::make_unique<DictFailures>();
    return dict_failures_.get();
  }

  // The explanation memo, active while a set operator explains one value
  // through several members (`MemoScope`) and the walk records.
  bool memo_active() const noexcept { return memo_scopes_ != 0 && mode != WalkMode::Decide; }
  // The memo's answer for a composite pair met again (its violations
  // appended to the current list): 1 or 0, or -1 for a pair not kept.
  int recall(const ir::Node& node, const void* identity);
  // Keeps a failed pair with what its explanation recorded since `before`.
  void keep_failure(const ir::Node& node, const void* identity, RecordMark before);
  // Outside every memo scope no pair explained before can be met again: the
  // memo is emptied, and of the violations recorded since `store_size` only
  // those the current list names since `listed` are kept.
  void end_memo(uint32_t store_size, size_t listed);
  // A hash of the current path, for the memo's keys; the segments' hashes
  // are computed the first time a position is asked for.
  uint64_t position();
  // Pops the last path segment.
  void pop_segment() {
    path.pop_back();
    if (positions_.size() > path.size()) positions_.pop_back();
  }

  WalkMode mode;
  errors::Path path;
  ViolationList* violations;
  const ir::ConstantPool& pool;
  const std::vector<ir::Node>& definitions;
  const Precompute* precompute;
  uint32_t depth = 0;
  // Dispatches refused for the native stack rather than the nesting count:
  // an answer reached past one depends on the route, not only the value.
  uint64_t stack_refusals = 0;
  py::Owned pending_error;
  bool abort = false;

 private:
  struct ActiveDefinition {
    const void* identity;
    ir::DefinitionIndex index;
  };
  // Left uninitialised: only the first `active_count_` entries are read, and
  // clearing the whole stack would cost every call more than most walks.
  std::array<ActiveDefinition, kMaxActiveDefinitions> active_;
  uint32_t active_count_ = 0;
  ViolationStore* store_;
  uintptr_t stack_limit_;  // 0 for a deciding walk
  bool explaining_;
  std::unique_ptr<DictFailures> dict_failures_;
  std::unique_ptr<KeyOrderHints> key_order_hints_;
  uint32_t memo_scopes_ = 0;
  std::unique_ptr<ExplanationMemo> memo_;
  std::vector<uint64_t> positions_;  // hashes of the path's prefixes, as far as asked for

  friend class MemoScope;
};

// The explanation of a value through several members of a set operator.
// With `shared` (two or more members may meet the same pair below the value)
// the explanation memo is active until the scope ends. A scope with no memo
// scope around it reclaims, when it ends, the violations recorded in it that
// no list names any more (those of union branches not reported).
class MemoScope {
 public:
  MemoScope(WalkContext& context, bool shared) noexcept
      : context_(context), shared_(shared), outermost_(context.memo_scopes_ == 0) {
    if (outermost_) {
      store_size_ = context.store_->size();
      listed_ = context.violations->listed.size();
    }
    if (shared) ++context.memo_scopes_;
  }
  ~MemoScope() {
    if (shared_) --context_.memo_scopes_;
    if (outermost_) context_.end_memo(store_size_, listed_);
  }
  MemoScope(const MemoScope&) = delete;
  MemoScope& operator=(const MemoScope&) = delete;

 private:
  WalkContext& context_;
  bool shared_;
  bool outermost_;
  uint32_t store_size_ = 0;
  size_t listed_ = 0;
};

// A sub-walk: another mode and violation list until the scope ends.
class SubWalk {
 public:
  SubWalk(WalkContext& context, WalkMode mode, ViolationList* violations) noexcept
      : context_(context), mode_(context.mode), violations_(context.violations) {
    context.mode = mode;
    context.violations = violations;
  }
  ~SubWalk() {
    context_.mode = mode_;
    context_.violations = violations_;
  }
  SubWalk(const SubWalk&) = delete;
  SubWalk& operator=(const SubWalk&) = delete;

 private:
  WalkContext& context_;
  WalkMode mode_;
  ViolationList* violations_;
};

// Path steps: each pushes a path segment while recording and pops it at the
// end of the scope, so a deciding walk builds no segment. The segments are
// pushed out of line so that the explaining frames that descend into parts
// stay small.

// A field or attribute name the schema holds.
class FieldStep {
 public:
  FieldStep(WalkContext& context, const ir::Text& name) : context_(context), pushed_(context.recording()) {
    if (pushed_) push_field(context, name);
  }
  ~FieldStep() {
    if (pushed_) context_.pop_segment();
  }
  FieldStep(const FieldStep&) = delete;
  FieldStep& operator=(const FieldStep&) = delete;

 private:
  static void push_field(WalkContext& context, const ir::Text& name);

  WalkContext& context_;
  bool pushed_;
};

// A position in a sequence.
class IndexStep {
 public:
  IndexStep(WalkContext& context, size_t index) : context_(context), pushed_(context.recording()) {
    if (pushed_) push_index(context, index);
  }
  ~IndexStep() {
    if (pushed_) context_.pop_segment();
  }
  IndexStep(const IndexStep&) = delete;
  IndexStep& operator=(const IndexStep&) = delete;

 private:
  static void push_index(WalkContext& context, size_t index);

  WalkContext& context_;
  bool pushed_;
};

// A dict key met at run time (its segment made by `errors::key_segment`).
class KeyStep {
 public:
  KeyStep(WalkContext& context, PyObject* key) : context_(context), pushed_(context.recording()) {
    if (pushed_) push_key(context, key);
  }
  ~KeyStep() {
    if (pushed_) context_.pop_segment();
  }
  KeyStep(const KeyStep&) = delete;
  KeyStep& operator=(const KeyStep&) = delete;

 private:
  static void push_key(WalkContext& context, PyObject* key);

  WalkContext& context_;
  bool pushed_;
};

}  // namespace tarnwick::check
