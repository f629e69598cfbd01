// The witness search over pairs of terms.
#include "relation/witness_search.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "descr/budget.hpp"
#include "descr/build.hpp"
#include "descr/witness/descriptor_picks.hpp"
#include "relation/context.hpp"
#include "relation/inclusion.hpp"
#include "relation/oracle_describer.hpp"

namespace tarnwick::relation {
namespace {

using descr::Sample;
using ir::Node;
using ir::NodeKind;
using Samples = std::vector<Sample>;

// Bounds on one search: nesting of the pair walk and of examples, and the
// number of steps (pair visits and example builds) in all.
constexpr int kMaxDepth = 24;
constexpr uint32_t kMaxSteps = 4096;
// Proposals asked of a nested pair (each becomes one proposal of the parent).
constexpr size_t kNestedLimit = 2;

class WitnessSearch {
 public:
  WitnessSearch(std::span<const Node> definitions, Oracle& oracle, Reach reach)
      : definitions_(definitions),
        oracle_(oracle),
        describer_(oracle),
        context_{&oracle, definitions, &state_},
        reach_(reach) {}

  Samples search(const Node& sub, const Node& sup, int depth, size_t limit) {
    Samples out;
    if (limit == 0 || depth > kMaxDepth || !step() || proved_included(sub, sup)) return out;
    if (const Node* unwrapped = unwrap(sub, depth)) return search(*unwrapped, sup, depth + 1, limit);
    if (const Node* unwrapped = unwrap(sup, depth)) return search(sub, *unwrapped, depth + 1, limit);
    if (sub.kind() == NodeKind::Union) {
      for (const Node& member : sub.members()) append(out, search(member, sup, depth + 1, limit - out.size()), limit);
      return out;
    }
    if (reach_ == Reach::Described) append(out, from_descriptors(sub, sup, limit), limit);
    append(out, by_shape(sub, sup, depth, limit - out.size()), limit);
    if (std::optional<Sample> any = example(sub, depth + 1)) append(out, Samples{std::move(*any)}, limit);
    return out;
  }

  // A member of `node`, built from its structure; nullopt where none can be
  // built (a class, an object, a predicate the descriptors cannot pick past).
  std::optional<Sample> example(const Node& node, int depth) {
    if (depth > kMaxDepth || !step()) return std::nullopt;
    switch (node.kind()) {
      case NodeKind::NoneType: return Sample::none();
      case NodeKind::Bool: return Sample::of_bool(false);
      case NodeKind::Anything:  // any value: 0 reads best
      case NodeKind::Int: return Sample::of_int(0);
      case NodeKind::Float: return Sample::of_float(0.0);
      case NodeKind::Str: return Sample::of_text(Sample::Kind::Str, "");
      case NodeKind::Bytes: return Sample::of_text(Sample::Kind::Bytes, "");
      case NodeKind::Literal: return Sample::of_constant(node.index());
      case NodeKind::Instance: return Sample::member_of(node.index());
      case NodeKind::Set: return Sample::container(node.is_frozen() ? Sample::Kind::FrozenSet : Sample::Kind::Set);
      case NodeKind::Sequence: return smallest_sequence(node, depth);
      case NodeKind::Dict: return smallest_record(node, depth);
      case NodeKind::Union:
        for (const Node& member : node.members())
          if (std::optional<Sample> s = example(member, depth + 1)) return s;
        return std::nullopt;
      case NodeKind::BackEdge:
        if (node.index() >= definitions_.size()) return std::nullopt;
        return example(definitions_[node.index()], depth + 1);
      case NodeKind::Refined: {
        if (node.constraints().empty()) return example(node.base(), depth + 1);
        Samples picked = from_descriptors(node, Node::nothing(), 1);
        if (!picked.empty()) return std::move(picked.front());
        if (std::optional<Sample> bound = inclusive_bound(node)) return bound;
        return example(node.base(), depth + 1);
      }
      case NodeKind::Intersection:
      case NodeKind::Complement: {
        Samples picked = from_descriptors(node, Node::nothing(), 1);
        if (!picked.empty()) return std::move(picked.front());
        return std::nullopt;
      }
      default: return std::nullopt;
    }
  }

 private:
  bool step() {
    if (steps_ >= kMaxSteps) return false;
    ++steps_;
    return true;
  }

  // A closed bound of a refinement is itself a member when the others hold
  // (the case the descriptors cannot describe: a bound past 64 bits).
  static std::optional<Sample> inclusive_bound(const Node& refined) {
    for (const ir::Constraint& c : refined.constraints())
      if (c.kind == ir::ConstraintKind::Ge || c.kind == ir::ConstraintKind::Le) return Sample::of_constant(c.value);
    return std::nullopt;
  }

  static void append(Samples& out, Samples more, size_t limit) {
    for (Sample& s : more) {
      if (out.size() >= limit) return;
      out.push_back(std::move(s));
    }
  }

  bool proved_included(const Node& sub, const Node& sup) {
    AssumptionStack assumptions;
    return decide_inclusion(sub, sup, context_, assumptions) == Relation::Subset;
  }

  // The node a pair step looks through: a plain Refined wrapper's base, a
  // back edge's definition.
  const Node* unwrap(const Node& node, int depth) const {
    if (node.kind() == NodeKind::Refined && node.constraints().empty()) return &node.base();
    if (node.kind() == NodeKind::BackEdge && node.index() < definitions_.size() && depth < kMaxDepth)
      return &definitions_[node.index()];
    return nullptr;
  }

  // Members of sub meet (not sup) from the descriptor stage, when both sides
  // can be described.
  Samples from_descriptors(const Node& sub, const Node& sup, size_t limit) {
    if (!step()) return {};
    std::optional<descr::Descriptor> left = descr::build_descriptor(sub, describer_, definitions_, descr::Polarity::Over);
    if (!left) return {};
    std::optional<descr::Descriptor> right =
        descr::build_descriptor(sup, describer_, definitions_, descr::Polarity::Under);
    if (!right) return {};
    descr::OperationBudgetScope budget;
    std::optional<descr::Descriptor> difference = descr::meet(*left, descr::complement(*right));
    if (!difference) return {};
    return descr::pick_members(*difference, limit);
  }

  Samples by_shape(const Node& sub, const Node& sup, int depth, size_t limit) {
    Samples out;
    if (sub.kind() == NodeKind::Dict && sup.kind() == NodeKind::Dict) return record_differences(sub, sup, depth, limit);
    if (sub.kind() == NodeKind::Sequence && sup.kind() == NodeKind::Sequence && sub.is_tuple() == sup.is_tuple())
      return sequence_differences(sub, sup, depth, limit);
    if (sub.kind() == NodeKind::Set && sup.kind() == NodeKind::Set && sub.is_frozen() == sup.is_frozen()) {
      for (Sample& e : search(sub.element(), sup.element(), depth + 1, std::min(limit, kNestedLimit)))
        out.push_back(Sample::container(sub.is_frozen() ? Sample::Kind::FrozenSet : Sample::Kind::Set, {std::move(e)}));
      return out;
    }
    // A value outside one alternative (or one conjunct) of `sup`; the
    // caller's check keeps those outside the others too.
    if (sup.kind() == NodeKind::Union || sup.kind() == NodeKind::Intersection)
      for (const Node& member : sup.members()) append(out, search(sub, member, depth + 1, limit - out.size()), limit);
    return out;
  }

  std::optional<Sample> smallest_sequence(const Node& node, int depth) {
    Sample s = Sample::container(node.is_tuple() ? Sample::Kind::Tuple : Sample::Kind::List);
    for (const Node& item : node.prefix()) {
      std::optional<Sample> e = example(item, depth + 1);
      if (!e) return std::nullopt;
      s.items.push_back(std::move(*e));
    }
    return s;
  }

  // The record with its required fields only, each holding an example.
  std::optional<Sample> smallest_record(const Node& node, int depth) {
    Sample s = Sample::container(Sample::Kind::Dict);
    for (const ir::Field& field : node.fields()) {
      if (!field.required) continue;
      std::optional<Sample> value = example(field.node, depth + 1);
      if (!value) return std::nullopt;
      s.items.push_back(Sample::of_text(Sample::Kind::Str, std::string(field.name_view())));
      s.items.push_back(std::move(*value));
    }
    return s;
  }

  static void put(Sample& record, std::string_view name, Sample value) {
    for (size_t i = 0; i + 1 < record.items.size(); i += 2)
      if (record.items[i].kind == Sample::Kind::Str && record.items[i].text == name) {
        record.items[i + 1] = std::move(value);
        return;
      }
    record.items.push_back(Sample::of_text(Sample::Kind::Str, std::string(name)));
    record.items.push_back(std::move(value));
  }

  static const ir::Field* field_named(const Node& record, std::string_view name) {
    for (const ir::Field& field : record.fields())
      if (field.name_view() == name) return &field;
    return nullptr;
  }

  // A key no field of either record names.
  static std::string undeclared_key(const Node& a, const Node& b) {
    for (int i = 0;; ++i) {
      std::string name = i == 0 ? "extra" : "extra_" + std::to_string(i);
      if (!field_named(a, name) && !field_named(b, name)) return name;
    }
  }

  Samples record_differences(const Node& sub, const Node& sup, int depth, size_t limit) {
    Samples out;
    std::optional<Sample> base = smallest_record(sub, depth);
    if (!base) return out;
    auto offer = [&](Sample s) {
      if (out.size() < limit) out.push_back(std::move(s));
    };
    // A field `sup` requires that `sub` may leave out: the smallest record.
    for (const ir::Field& wanted : sup.fields()) {
      const ir::Field* have = field_named(sub, wanted.name_view());
      if (wanted.required && (!have || !have->required)) offer(*base);
    }
    // A field whose values differ: that field holds a witness of its own.
    for (const ir::Field& wanted : sup.fields()) {
      const ir::Field* have = field_named(sub, wanted.name_view());
      if (!have || out.size() >= limit) continue;
      for (Sample& w : search(have->node, wanted.node, depth + 1, std::min(limit - out.size(), kNestedLimit))) {
        Sample record = *base;
        put(record, have->name_view(), std::move(w));
        offer(std::move(record));
      }
    }
    // A field `sub` declares that `sup` does not: the record carrying it.
    for (const ir::Field& have : sub.fields()) {
      if (field_named(sup, have.name_view()) || out.size() >= limit) continue;
      if (std::optional<Sample> value = example(have.node, depth + 1)) {
        Sample record = *base;
        put(record, have.name_view(), std::move(*value));
        offer(std::move(record));
      }
    }
    // An undeclared key `sub` admits through a catch-all clause.
    for (const ir::Clause& clause : sub.clauses()) {
      if (out.size() >= limit) break;
      std::optional<Sample> key;
      NodeKind key_kind = refined_base(clause.key).kind();
      if (key_kind == NodeKind::Anything || key_kind == NodeKind::Str)
        key = Sample::of_text(Sample::Kind::Str, undeclared_key(sub, sup));
      else
        key = example(clause.key, depth + 1);
      std::optional<Sample> value = key ? example(clause.value, depth + 1) : std::nullopt;
      if (!value) continue;
      Sample record = *base;
      record.items.push_back(std::move(*key));
      record.items.push_back(std::move(*value));
      offer(std::move(record));
    }
    return out;
  }

  Samples sequence_differences(const Node& sub, const Node& sup, int depth, size_t limit) {
    Samples out;
    std::optional<Sample> base = smallest_sequence(sub, depth);
    if (!base) return out;
    auto offer = [&](Sample s) {
      if (out.size() < limit) out.push_back(std::move(s));
    };
    const size_t have = sub.prefix().size(), want = sup.prefix().size();
    // The bare prefix: a length `sup` may not allow.
    offer(*base);
    // Longer sequences through the tail: one item more, and one past `sup`'s
    // fixed length.
    std::optional<Sample> filler = sub.tail() ? example(*sub.tail(), depth + 1) : std::nullopt;
    if (filler) {
      Sample longer = *base;
      longer.items.push_back(*filler);
      offer(longer);
      if (!sup.tail() && want + 1 > have + 1 && want + 1 - have <= 64) {
        while (longer.items.size() < want + 1) longer.items.push_back(*filler);
        offer(std::move(longer));
      }
    }
    // An item outside the other side's item at the same position.
    auto item_against = [&](size_t j) -> const Node* { return j < want ? &sup.prefix()[j] : sup.tail(); };
    for (size_t j = 0; j < have && out.size() < limit; ++j) {
      const Node* other = item_against(j);
      if (!other) break;
      for (Sample& w : search(sub.prefix()[j], *other, depth + 1, std::min(limit - out.size(), kNestedLimit))) {
        Sample s = *base;
        s.items[j] = std::move(w);
        offer(std::move(s));
      }
    }
    if (sub.tail() && out.size() < limit)
      if (const Node* other = item_against(have))
        for (Sample& w : search(*sub.tail(), *other, depth + 1, std::min(limit - out.size(), kNestedLimit))) {
          Sample s = *base;
          s.items.push_back(std::move(w));
          offer(std::move(s));
        }
    return out;
  }

  std::span<const Node> definitions_;
  Oracle& oracle_;
  OracleDescriber describer_;
  QueryState state_;
  RelationContext context_;
  Reach reach_;
  uint32_t steps_ = 0;
};

}  // namespace

std::vector<Sample> witness_candidates(const Node& sub, const Node& sup, std::span<const Node> definitions,
                                       Oracle& oracle, size_t limit, Reach reach) {
  WitnessSearch search(definitions, oracle, reach);
  return search.search(sub, sup, 0, limit);
}

}  // namespace tarnwick::relation
