// `OracleDescriber`: the adapter through which the descriptor build asks its
// questions about pooled constants and classes of the relation Oracle. Used
// by the descriptor stage of a query and by the witness search.
#pragma once

#include "descr/describer.hpp"
#include "relation/oracle.hpp"

namespace tarnwick::relation {

// Describes pooled objects for the descriptor build through the Oracle.
class OracleDescriber final : public descr::Describer {
 public:
  explicit OracleDescriber(Oracle& oracle) : oracle_(oracle) {}

  descr::ConstantDescription describe_constant(ir::PoolIndex index) override;
  std::optional<descr::ClassDescription> describe_class(ir::PoolIndex index) override;

 private:
  static descr::ClassDescription converted(const ClassDescription& c);
  Oracle& oracle_;
};

}  // namespace tarnwick::relation
