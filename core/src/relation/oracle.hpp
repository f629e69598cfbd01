// The Oracle: the one door through which the relation decision asks questions
// only the interpreter can answer — class relations, equality and order of
// pooled constants, membership of a constant in a node. The core sees it as
// this abstract interface; the extension implements it over the combined pool
// of one query, and the core's tests script it.
//
// Every operation answers "unknown" rather than fail: an exception raised in
// the interpreter while answering is dropped by the implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ir/node.hpp"
#include "relation/kinds.hpp"

namespace tarnwick::relation {

// A three-valued answer to a yes/no question.
enum class Answer : uint8_t { No = 0, Yes = 1, Unknown = 2 };

enum class Order : uint8_t { Less, Equal, Greater, Unknown };

// A nominal class as the descriptor stage sees it: ids are stable within one
// query (the order in which classes were first met).
struct ClassDescription {
  uint32_t id = 0;
  std::vector<uint32_t> mro;  // the class itself first
  KindClass builtin = KindClass::Unknown;
  bool builtin_type = false;  // the builtin type itself (int, str, ...), not a subclass of it
  // Whether the class may be closed — an enumeration, whose instances are
  // exactly its members, or bool. Set unless the Oracle knows the class is
  // open; the descriptor stage never describes a closed class of a builtin
  // kind as its whole kind.
  bool closed = true;
};

struct ConstantDescription {
  enum class Tag : uint8_t { Absent, None, Bool, Int, Float, Str, Bytes, Class };
  Tag tag = Tag::Absent;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0.0;
  std::string bytes;  // Str (UTF-8) and Bytes
  ClassDescription class_description;
};

class Oracle {
 public:
  virtual ~Oracle() = default;

  virtual ConstantDescription describe_constant(ir::PoolIndex index) = 0;
  virtual std::optional<ClassDescription> describe_class(ir::PoolIndex index) = 0;
  // Yes: sub is inside sup; No: it is not; Unknown: declined.
  virtual Answer leaf_relation(const ir::Node& sub, const ir::Node& sup) = 0;
  virtual Order compare_constants(ir::PoolIndex a, ir::PoolIndex b) = 0;
  // Yes: no constant of `a` equals one of `b`; No: some pair is equal.
  virtual Answer constant_sets_disjoint(std::span<const ir::PoolIndex> a, std::span<const ir::PoolIndex> b) = 0;
  // Yes: no integer lies within both bounds.
  virtual Answer no_integer_between(ir::PoolIndex low, bool low_strict, ir::PoolIndex high, bool high_strict) = 0;
  // Yes: `multiple` is a multiple of `divisor`.
  virtual Answer multiple_implies(ir::PoolIndex multiple, ir::PoolIndex divisor) = 0;
  // Yes: every value the predicate `held` passes, `wanted` passes too (the
  // predicate itself says so; an arbitrary callable says nothing: Unknown).
  virtual Answer predicate_implies(ir::PoolIndex held, ir::PoolIndex wanted) = 0;
  // Yes: the node is an Instance of a class taken to hold instances.
  virtual Answer class_inhabited(const ir::Node& node) = 0;
  virtual KindClass constant_kind(ir::PoolIndex index) = 0;
  // Yes: instances of the class can be values of `kind`. The closed variant
  // takes a class with no builtin base to be outside every builtin class.
  virtual Answer class_kind_overlap(ir::PoolIndex cls, KindClass kind) = 0;
  virtual Answer class_kind_overlap_closed(ir::PoolIndex cls, KindClass kind) = 0;
  // Yes: the builtin type of `kind` is a subclass of the class.
  virtual Answer kind_subclass_of(KindClass kind, ir::PoolIndex cls) = 0;
  // Yes: the constants differ (of different exact types, or unequal).
  virtual Answer constants_differ(ir::PoolIndex a, ir::PoolIndex b) = 0;
};

}  // namespace tarnwick::relation
