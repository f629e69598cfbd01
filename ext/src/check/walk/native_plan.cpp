// Compiling the native decision's steps.
#include "check/walk/native_plan.hpp"

#include <algorithm>

#include "check/walk/scalars.hpp"

namespace tarnwick::check {
namespace {

using ir::Node;
using ir::NodeKind;

// Maps a ValueType to its exact builtin type object, or null for Other. The Literal verdict
// compares the constant's exact type against it. None's type is read from the None singleton.
const PyTypeObject* type_object(ValueType type) noexcept {
  switch (type) {
    case ValueType::None: return Py_TYPE(Py_None);
    case ValueType::Bool: return &PyBool_Type;
    case ValueType::Int: return &PyLong_Type;
    case ValueType::Float: return &PyFloat_Type;
    case ValueType::Str: return &PyUnicode_Type;
    case ValueType::Bytes: return &PyBytes_Type;
    case ValueType::List: return &PyList_Type;
    case ValueType::Tuple: return &PyTuple_Type;
    case ValueType::Dict: return &PyDict_Type;
    case ValueType::Other: break;
  }
  return nullptr;
}

// A scalar kind's type test (PyValue::has_kind) on every value of an exact type.
bool has_kind(NodeKind kind, ValueType type) noexcept {
  // Int also answers true for Bool, since Python's bool is an int subclass. Any kind not listed
  // answers false.
  switch (kind) {
    case NodeKind::Anything: return true;
    case NodeKind::NoneType: return type == ValueType::None;
    case NodeKind::Bool: return type == ValueType::Bool;
    case NodeKind::Int: return type == ValueType::Int || type == ValueType::Bool;
    case NodeKind::Float: return type == ValueType::Float;
    case NodeKind::Str: return type == ValueType::Str;
    case NodeKind::Bytes: return type == ValueType::Bytes;
    default: return false;
  }
}

Verdict verdict_of(bool holds) noexcept { return holds ? Verdict::Accept : Verdict::Reject; }

// What the step's test answers for every value of the exact type `type`,
// reading the members in the order the test tries them: a member that must
// look at the value stops the reading, since its test runs first.
Verdict verdict_for(const NativeStep& step, ValueType type) noexcept {
  // Reads a child's verdict for the same type. Children already hold their verdicts because
  // `compile` fills a step, recursing into its children, before it judges it.
  const auto of_child = [&](size_t i) { return step.children[i]->verdicts[size_t(type)]; };
  switch (step.kind) {
    case NodeKind::Literal:
      // Values of another type than the constant's are unequal to it.
      return step.literal && Py_TYPE(step.literal) != type_object(type) ? Verdict::Reject : Verdict::Depends;
    // The first member that does not reject the type settles the union. If it accepts, the union
    // accepts. If it is Depends, that member's test runs first on the value. Example: union(Str,
    // Int) for Int: Str rejects, Int accepts, so the answer is Accept.
    case NodeKind::Union:
      for (size_t i = 0; i < step.children.size(); ++i)
        if (of_child(i) != Verdict::Reject) return of_child(i);
      return Verdict::Reject;
    // The mirror of the union case: the first member that does not accept settles it. A Reject
    // there rejects; a Depends must look at the value.
    case NodeKind::Intersection:
      for (size_t i = 0; i < step.children.size(); ++i)
        if (of_child(i) != Verdict::Accept) return of_child(i);
      return Verdict::Accept;
    case NodeKind::Complement:
      switch (of_child(0)) {
        case Verdict::Accept: return Verdict::Reject;
        case Verdict::Reject: return Verdict::Accept;
        case Verdict::Depends: return Verdict::Depends;
      }
      return Verdict::Depends;
    // A base that accepts still leaves any constraint to be tested, so the answer is Depends.
    // Example: Annotated[int, Ge(0)] is Depends for Int and Reject for Str, where the base already
    // rejects. Without constraints the base's verdict passes through.
    case NodeKind::Refined:
      return of_child(0) == Verdict::Accept && !step.constraints.empty() ? Verdict::Depends : of_child(0);
    case NodeKind::Sequence:
      // Only the exact container the node asks for must be looked at, for its items. Every other
      // type is rejected by the type alone.
      return type == (step.is_tuple ? ValueType::Tuple : ValueType::List) ? Verdict::Depends : Verdict::Reject;
    case NodeKind::Dict: return type == ValueType::Dict ? Verdict::Depends : Verdict::Reject;
    default: return verdict_of(has_kind(step.kind, type));
  }
}

}  // namespace

// Sets the tables and pool that `fill` and `plan_constraints` read during the recursion. Steps
// cached in `compiled_` are shared across later calls on the same plan.
const NativeStep* NativePlan::compile(const Node& node, const Precompute& tables, const ir::ConstantPool& pool) {
  tables_ = &tables;
  pool_ = &pool;
  return compile(node, kNativeLevels);
}

// A node met again deeper down than first compiled counts as it did then: at
// worst a record is left to the walk.
const NativeStep* NativePlan::compile(const Node& node, uint32_t levels) {
  // A cycle never finds its node in the cache, because the key is stored only after `fill`
  // returns. It therefore recurses down to zero levels and ends in null.
  if (levels == 0) return nullptr;
  // Nodes alike in kind, flag, index and both payloads share one step.
  const auto key = std::make_tuple(node.kind(), node.flag(), node.index(), node.first_payload(), node.second_payload());
  const auto known = compiled_.find(key);
  if (known != compiled_.end()) return known->second;
  // A deque keeps the address of this step valid while `fill` appends the children's steps behind
  // it.
  NativeStep& step = steps_.emplace_back();
  step.kind = node.kind();
  const NativeStep* compiled = fill(step, node, levels) ? &step : nullptr;
  if (compiled) judge(step);
  // Failures are cached as null too, so a node that cannot be covered is not compiled again.
  compiled_.emplace(key, compiled);
  return compiled;
}

bool NativePlan::fill(NativeStep& step, const Node& node, uint32_t levels) {
  // Compiles a child one level down. Used with std::all_of, so the first child that fails stops
  // the filling.
  const auto add = [&](const Node& child) {
    const NativeStep* compiled = compile(child, levels - 1);
    if (compiled) step.children.push_back(compiled);
    return compiled != nullptr;
  };
  switch (node.kind()) {
    case NodeKind::Literal: step.literal = pool_->at(node.index()); return true;
    case NodeKind::Union:
      // The set is taken only when the first member is a literal. The table may still hold none,
      // in which case the pointer stays null.
      if (!node.members().empty() && node.members().front().kind() == NodeKind::Literal)
        step.literal_set = tables_->literal_set(node);
      [[fallthrough]];
    case NodeKind::Intersection: return std::all_of(node.members().begin(), node.members().end(), add);
    case NodeKind::Complement: return add(node.inner());
    case NodeKind::Refined:
      for (const ir::Constraint& constraint : node.constraints())
        if (constraint.kind == ir::ConstraintKind::Predicate) return false;
      plan_constraints(step, node);
      return add(node.base());
    case NodeKind::Sequence:
      step.is_tuple = node.is_tuple();
      step.prefix = node.prefix().size();
      step.has_tail = node.tail() != nullptr;
      return std::all_of(node.prefix().begin(), node.prefix().end(), add) && (!node.tail() || add(*node.tail()));
    case NodeKind::Dict: {
      const auto fields = node.fields();
      // The `required` mask has one bit per field in 64 bits, which also keeps the shift below in
      // range.
      if (fields.size() > kNativeMaxFields) return false;
      step.keys = fields.empty() ? nullptr : tables_->record_keys(node);
      // Without the precompute's keys a record with fields is left to the walk.
      if (!fields.empty() && !step.keys) return false;
      step.fields = fields.size();
      step.clauses = clause_shape(node);
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].required) step.required |= uint64_t(1) << i;
        if (!add(fields[i].node)) return false;
      }
      // Clause keys and values follow the fields in `children`, in the order the header gives.
      for (const ir::Clause& clause : node.clauses())
        if (!add(clause.key) || !add(clause.value)) return false;
      return true;
    }
    default: return is_scalar_kind(node.kind());
  }
}

// Every constraint gets an entry, in the node's order, including those left to the walk (`native`
// false). The indices therefore stay aligned with the node's constraints.
void NativePlan::plan_constraints(NativeStep& step, const Node& refined) {
  for (const ir::Constraint& constraint : refined.constraints()) {
    PlannedConstraint planned;
    planned.kind = constraint.kind;
    switch (constraint.kind) {
      case ir::ConstraintKind::MinLen:
      case ir::ConstraintKind::MaxLen:
        planned.native = true;
        planned.length = constraint.value;
        break;
      case ir::ConstraintKind::Ge:
      case ir::ConstraintKind::Gt:
      case ir::ConstraintKind::Le:
      case ir::ConstraintKind::Lt: {
        PyObject* bound = pool_->at(constraint.value);
        // A bound is native only if the pool holds it and `native_bound` reads it into a number.
        planned.native = bound && native_bound(bound, planned.bound);
        break;
      }
      case ir::ConstraintKind::Regex:
        // Null when the pattern did not compile, which is left to the walk.
        planned.pattern = tables_->pattern(constraint);
        planned.native = planned.pattern != nullptr;
        break;
      default: break;  // a divisor: the walk's
    }
    step.constraints.push_back(planned);
  }
}

// Other stays Depends for every step, since a subclass's value must go through the step's own
// test.
void NativePlan::judge(NativeStep& step) {
  for (size_t type = 0; type < kValueTypes; ++type)
    step.verdicts[type] = ValueType(type) == ValueType::Other ? Verdict::Depends : verdict_for(step, ValueType(type));
  // The members get the step's own value: the verdicts stand only where
  // each of them is within reach too. A sequence or record settles a value
  // of another type before reaching its items or fields.
  const bool same_value = step.kind == NodeKind::Union || step.kind == NodeKind::Intersection ||
                          step.kind == NodeKind::Complement || step.kind == NodeKind::Refined;
  // Only steps that pass their own value to their children add a level. Example:
  // complement(refined(int)) needs 1 for int, 2 for the refinement and 3 for the complement.
  // Sequences and records keep 1.
  if (same_value)
    for (const NativeStep* child : step.children)
      step.levels_needed = std::max(step.levels_needed, child->levels_needed + 1);
  find_delegates(step);
}

// Literal-set unions are skipped and keep their own test.
void NativePlan::find_delegates(NativeStep& step) {
  const bool is_union = step.kind == NodeKind::Union;
  if ((!is_union && step.kind != NodeKind::Intersection) || step.literal_set) return;
  // The verdict every other member must have for the one member to decide alone.
  const Verdict passing = is_union ? Verdict::Reject : Verdict::Accept;
  for (size_t type = 0; type < kValueTypes; ++type) {
    // Types already settled by the verdict need no delegate.
    if (step.verdicts[type] != Verdict::Depends) continue;
    const NativeStep* deciding = nullptr;
    // A delegate exists only when exactly one member fails to pass and that member is Depends.
    // Example: union(NoneType, Annotated[int, Ge(0)]) for Int: NoneType rejects, so the refinement
    // becomes the delegate.
    for (const NativeStep* member : step.children) {
      if (member->verdicts[type] == passing) continue;
      if (deciding || member->verdicts[type] != Verdict::Depends) {
        deciding = nullptr;
        break;
      }
      deciding = member;
    }
    if (!deciding) continue;
    // Chains collapse: the stored step is the end of the deciding member's own chain. The depth
    // counts every member passed on the way.
    step.delegate[type] = deciding->delegate[type] ? deciding->delegate[type] : deciding;
    step.delegate_depth[type] = uint8_t(1 + deciding->delegate_depth[type]);
  }
}

}  // namespace tarnwick::check
