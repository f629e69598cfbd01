// `WalkContext`: the state of one membership check, created by an entry point
// and dropped when it returns. Nothing in it outlives the call and nothing in
// it is shared between threads; the schema and the precompute it reads are
// immutable.
//
// Sub-walks (union branches, complements, clause matching) swap in their own
// mode and violation list for a while (`SubWalk`) and share everything else:
// the depth counter, the back-edge stack, the pending error and the abort flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "check/walk/mode.hpp"
#include "check/walk/precompute.hpp"
#include "errors/path.hpp"
#include "errors/violation.hpp"
#include "ir/schema.hpp"
#include "ir/stack_scale.hpp"
#include "py/owned.hpp"

namespace tarnwick::check {

inline constexpr uint32_t kMaxNesting = 512;            // open node dispatches
inline constexpr uint32_t kMaxActiveDefinitions = 128;  // simultaneous back-edge expansions
// The native stack an explaining walk may use below the frame it began in.
// Explaining takes larger frames than deciding, so a value the deciding walk
// takes to the nesting bound could exhaust a small thread stack while it is
// explained; past this many bytes a dispatch answers as past the nesting
// bound. Deciding walks are bounded by the nesting count alone.
inline constexpr uintptr_t kMaxExplainingStackBytes = 160 * 1024 * ir::kStackScale;

// How many violations a list held when it was marked.
struct RecordMark {
  size_t recorded;
};

class WalkContext {
 public:
  // `precompute` may be null: names are then made per lookup and patterns
  // compiled on the spot.
  WalkContext(const ir::ConstantPool& pool, const std::vector<ir::Node>& definitions,
              const Precompute* precompute, WalkMode mode, std::vector<errors::Violation>* violations) noexcept
      : mode(mode), violations(violations), pool(pool), definitions(definitions), precompute(precompute),
        stack_origin_(reinterpret_cast<uintptr_t>(__builtin_frame_address(0))), guards_stack_(mode != WalkMode::Decide) {}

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

  // The number of violations recorded in the current list, and rewinding
  // the list to an earlier mark (callers check `recording()`).
  size_t recorded() const noexcept { return violations->size(); }
  RecordMark mark() const noexcept { return {recorded()}; }
  void rewind(RecordMark mark) { violations->erase(violations->begin() + ptrdiff_t(mark.recorded), violations->end()); }

  // Whether an explaining walk has used its native stack budget.
  bool stack_spent() const noexcept {
    if (!guards_stack_) return false;
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uintptr_t used = stack_origin_ > here ? stack_origin_ - here : here - stack_origin_;
    return used > kMaxExplainingStackBytes;
  }

  // Appends a violation at the current path (callers check `recording()`).
  void record(const char* code, std::string expected, std::string value);
  // The same, one segment below the current path.
  void record_below(errors::PathSegment segment, const char* code, std::string expected, std::string value);

  // The back-edge guard: pushes (identity, definition) unless it is already
  // active (a cycle) or the stack is full.
  enum class Entry { Entered, Cycle, Full };
  Entry enter_definition(const void* identity, ir::DefinitionIndex index) noexcept;
  void leave_definition() noexcept { --active_count_; }

  WalkMode mode;
  errors::Path path;
  std::vector<errors::Violation>* violations;
  const ir::ConstantPool& pool;
  const std::vector<ir::Node>& definitions;
  const Precompute* precompute;
  uint32_t depth = 0;
  py::Owned pending_error;
  bool abort = false;
  // Set while a dict is being explained: dicts below explain themselves
  // without deciding first (dicts.cpp).
  bool inside_dict_explanation = false;

 private:
  struct ActiveDefinition {
    const void* identity;
    ir::DefinitionIndex index;
  };
  // Left uninitialised: only the first `active_count_` entries are read, and
  // clearing the whole stack would cost every call more than most walks.
  std::array<ActiveDefinition, kMaxActiveDefinitions> active_;
  uint32_t active_count_ = 0;
  uintptr_t stack_origin_;
  bool guards_stack_;
};

// A sub-walk: another mode and violation list until the scope ends.
class SubWalk {
 public:
  SubWalk(WalkContext& context, WalkMode mode, std::vector<errors::Violation>* violations) noexcept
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
  std::vector<errors::Violation>* violations_;
};

// Pushes a path segment while recording, and pops it at the end of the
// scope. The segment is made by `make_segment()` only when it is pushed, so
// a deciding walk builds none.
class PathStep {
 public:
  template <typename MakeSegment>
  PathStep(WalkContext& context, MakeSegment&& make_segment) : context_(context) {
    pushed_ = context.recording();
    if (pushed_) context.path.emplace_back(make_segment());
  }
  ~PathStep() {
    if (pushed_) context_.path.pop_back();
  }
  PathStep(const PathStep&) = delete;
  PathStep& operator=(const PathStep&) = delete;

 private:
  WalkContext& context_;
  bool pushed_;
};

// `PathStep` for a field or attribute name the schema holds, pushed out of
// line so that the explaining frames that descend into fields stay small.
class FieldStep {
 public:
  FieldStep(WalkContext& context, const ir::Text& name) : context_(context), pushed_(context.recording()) {
    if (pushed_) push_field(context, name);
  }
  ~FieldStep() {
    if (pushed_) context_.path.pop_back();
  }
  FieldStep(const FieldStep&) = delete;
  FieldStep& operator=(const FieldStep&) = delete;

 private:
  static void push_field(WalkContext& context, const ir::Text& name);

  WalkContext& context_;
  bool pushed_;
};

}  // namespace tarnwick::check
