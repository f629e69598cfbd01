// The state of one Descriptor build, shared by the files that describe node
// kinds (build.cpp), refinement constraints (build_constraints.cpp) and
// record keys (containers/mapping_build.cpp). Internal to the build.
#pragma once

#include <optional>
#include <span>

#include "descr/build.hpp"

namespace tarnwick::descr {

class Builder {
 public:
  Builder(Describer& describer, std::span<const ir::Node> definitions)
      : describer_(describer), definitions_(definitions) {}

  // `depth` levels remain for this node (at least 1 to build it).
  std::optional<Descriptor> build(const ir::Node& node, int depth, int unfold, Polarity polarity);
  std::optional<DescriptorRef> build_ref(const ir::Node& node, int depth, int unfold, Polarity polarity);

  // The descriptor the refinement `constraint` asks for, given the base built so far.
  std::optional<Descriptor> constraint_descriptor(const ir::Constraint& constraint, const Descriptor& base);
  // Texts and sequences with a length in [at_least, at_most]: the length
  // constraints of one refinement are applied together, as one range.
  std::optional<Descriptor> length_descriptor(uint64_t at_least, std::optional<uint64_t> at_most, const Descriptor& base);
  std::optional<MappingAtom> mapping(const ir::Node& dict, int depth, int unfold, Polarity polarity);
  std::optional<ClassDescription> describe_class(ir::PoolIndex index);
  ConstantDescription describe_constant(ir::PoolIndex index) { return describer_.describe_constant(index); }

 private:
  std::optional<Descriptor> instance(const ir::Node& node);
  std::optional<Descriptor> literal(const ir::Node& node);

  Describer& describer_;
  std::span<const ir::Node> definitions_;
  uint32_t nodes_left_ = kNodeBudget;
};

// The marker class "a proper subclass of the builtin type of component k":
// literals exclude it (a literal holds only values of the exact builtin
// type), and every described subclass of a builtin type derives from it.
ClassDescription strict_subclass_marker(KindClass kind);

}  // namespace tarnwick::descr
