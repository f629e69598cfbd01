// `PythonOracle`: the relation decision's questions answered by the
// interpreter, over the combined pool and definitions of one query. It lives
// on the stack of the method that starts the query. Every exception raised
// while answering is fetched and dropped: the answer is then "unknown", and
// the query never raises.
#pragma once

#include <unordered_map>
#include <vector>

#include "ir/constant_pool.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"
#include "relation/oracle.hpp"

namespace tarnwick::oracle {

using relation::Answer;
using relation::KindClass;
using relation::Order;

class PythonOracle final : public relation::Oracle {
 public:
  PythonOracle(const ir::ConstantPool& pool, const std::vector<ir::Node>& definitions) noexcept
      : pool_(pool), definitions_(definitions) {}

  relation::ConstantDescription describe_constant(ir::PoolIndex index) override;
  std::optional<relation::ClassDescription> describe_class(ir::PoolIndex index) override;
  Answer leaf_relation(const ir::Node& sub, const ir::Node& sup) override;
  Order compare_constants(ir::PoolIndex a, ir::PoolIndex b) override;
  Answer constant_sets_disjoint(std::span<const ir::PoolIndex> a, std::span<const ir::PoolIndex> b) override;
  Answer no_integer_between(ir::PoolIndex low, bool low_strict, ir::PoolIndex high, bool high_strict) override;
  Answer multiple_implies(ir::PoolIndex multiple, ir::PoolIndex divisor) override;
  Answer predicate_implies(ir::PoolIndex held, ir::PoolIndex wanted) override;
  Answer class_inhabited(const ir::Node& node) override;
  KindClass constant_kind(ir::PoolIndex index) override;
  Answer class_kind_overlap(ir::PoolIndex cls, KindClass kind) override;
  Answer class_kind_overlap_closed(ir::PoolIndex cls, KindClass kind) override;
  Answer kind_subclass_of(KindClass kind, ir::PoolIndex cls) override;
  Answer constants_differ(ir::PoolIndex a, ir::PoolIndex b) override;

 private:
  // The pooled object, or null outside the pool.
  PyObject* at(ir::PoolIndex index) const noexcept { return pool_.at(index); }
  // The pooled object if it is a class no metaclass overrides checks for.
  PyObject* nominal_class(ir::PoolIndex index);
  Answer enum_members_inside(PyObject* cls, const ir::Node& sup);
  Answer overlap(ir::PoolIndex cls, KindClass kind, bool closed);
  uint32_t class_id(PyObject* cls);

  const ir::ConstantPool& pool_;
  const std::vector<ir::Node>& definitions_;
  // Classes met by describe_class, numbered in the order first met.
  std::unordered_map<PyObject*, uint32_t> class_ids_;
  std::vector<py::Owned> held_classes_;
};

}  // namespace tarnwick::oracle
