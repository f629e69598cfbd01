// The compiled form the native decision (native_decision.hpp) runs: one step
// per node it covers, holding what the node's check needs already found (a
// record's keys, a union's literal set, a constraint's compiled pattern, a
// bound read as a number) and, for each exact builtin type, the answer the
// node gives every value of that type when the type alone settles it. So an
// `int` value meets `intersection(complement(bool), Annotated[int | float,
// Ge(0)])` as one bound comparison: the complement and the union are
// answered by the int type before anything runs.
//
// Compiled once by the precompute, after its tables are filled (the steps
// point into them), and immutable afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "check/walk/dict_clauses.hpp"
#include "check/walk/native_constraints.hpp"
#include "check/walk/precompute.hpp"
#include "ir/node.hpp"
#include "py/python.hpp"

namespace tarnwick::check {

// The nesting the decision goes to below the node it starts at; deeper
// values are the walk's.
inline constexpr uint32_t kNativeLevels = 48;
// The most fields a record the decision covers may have.
inline constexpr size_t kNativeMaxFields = 64;

// The exact builtin types the steps answer for; Other is every other type,
// subclasses included, which is always left to the step's own test.
enum class ValueType : uint8_t { None, Bool, Int, Float, Str, Bytes, List, Tuple, Dict, Other };
inline constexpr size_t kValueTypes = 10;

inline ValueType value_type(PyObject* object) noexcept {
  const PyTypeObject* type = Py_TYPE(object);
  if (type == &PyUnicode_Type) return ValueType::Str;
  if (type == &PyLong_Type) return ValueType::Int;
  if (type == &PyFloat_Type) return ValueType::Float;
  if (type == &PyBool_Type) return ValueType::Bool;
  if (object == Py_None) return ValueType::None;
  if (type == &PyList_Type) return ValueType::List;
  if (type == &PyDict_Type) return ValueType::Dict;
  if (type == &PyTuple_Type) return ValueType::Tuple;
  if (type == &PyBytes_Type) return ValueType::Bytes;
  return ValueType::Other;
}

// What a step answers for every value of one exact type: the answer itself,
// or Depends when the step must look at the value.
enum class Verdict : int8_t { Reject = 0, Accept = 1, Depends = 2 };

// A refinement's constraint with what deciding it needs; `native` is false
// for one the decision leaves to the walk (a divisor, a predicate, a bound
// that is no exact int or float, a pattern that did not compile).
struct PlannedConstraint {
  ir::ConstraintKind kind = ir::ConstraintKind::Ge;
  bool native = false;
  uint64_t length = 0;                        // MinLen, MaxLen
  NativeNumber bound;                         // Ge, Gt, Le, Lt
  const CompiledPattern* pattern = nullptr;   // Regex
};

struct NativeStep {
  ir::NodeKind kind = ir::NodeKind::Anything;
  std::array<Verdict, kValueTypes> verdicts{};
  // The nesting a value may have left for the verdicts to stand for the
  // step's test: every node below it that the test would reach is then
  // within the decision's nesting bound.
  uint32_t levels_needed = 1;
  // For each type whose verdict is Depends, the step whose test gives this
  // step's answer, found through the members (a union whose only member not
  // rejecting the type must look at the value, an intersection whose only
  // member not accepting it must), and the members passed on the way; null
  // where the step's own test runs.
  std::array<const NativeStep*, kValueTypes> delegate{};
  std::array<uint8_t, kValueTypes> delegate_depth{};  // below kNativeLevels
  // Union and Intersection: the members; Complement: the inner node;
  // Refined: the base; Sequence: the prefix, then the tail if any; Dict: the
  // fields' nodes, then each clause's key and value.
  std::vector<const NativeStep*> children;

  PyObject* literal = nullptr;                   // Literal: the constant (borrowed from the pool), if any
  const LiteralSet* literal_set = nullptr;       // Union of literals
  std::vector<PlannedConstraint> constraints;    // Refined
  bool is_tuple = false;                         // Sequence
  size_t prefix = 0;                             // Sequence: the prefix's length
  bool has_tail = false;                         // Sequence
  const RecordKeys* keys = nullptr;              // Dict with fields
  uint64_t required = 0;                         // Dict: a bit per required field
  size_t fields = 0;                             // Dict
  Clauses clauses = Clauses::None;               // Dict
};

// The steps of one validator. `compile` answers the step of a node, or null
// when the node or one below it is of a kind the decision does not cover (a
// class, a predicate, a back edge, a set, a record of more than 64 fields)
// or lies deeper than it goes.
class NativePlan {
 public:
  const NativeStep* compile(const ir::Node& node, const Precompute& tables, const ir::ConstantPool& pool);

 private:
  const NativeStep* compile(const ir::Node& node, uint32_t levels);
  bool fill(NativeStep& step, const ir::Node& node, uint32_t levels);
  void plan_constraints(NativeStep& step, const ir::Node& refined);
  void judge(NativeStep& step);
  void find_delegates(NativeStep& step);

  const Precompute* tables_ = nullptr;
  const ir::ConstantPool* pool_ = nullptr;
  std::deque<NativeStep> steps_;  // stable addresses
  std::map<std::tuple<ir::NodeKind, uint8_t, uint64_t, const void*, const void*>, const NativeStep*> compiled_;
};

}  // namespace tarnwick::check
