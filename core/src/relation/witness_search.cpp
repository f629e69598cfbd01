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
#include "relation/witness_examples.hpp"

namespace tarnwick::relation {
namespace {

using descr::Sample;
using ir::Node;
using ir::NodeKind;
using Samples = std::vector<Sample>;

// Bounds on one search: nesting of the pair walk and of examples, and the
// number of steps (pair visits and example builds) in all.
constexpr int kMaxDepth = kMaxWitnessDepth;
constexpr uint32_t kMaxSteps = 4096;
// Proposals asked of a nested pair (each becomes one proposal of the parent).
constexpr size_t kNestedLimit = 2;
// Members of `sub` proposed when nothing more precise is known.
constexpr size_t kFallbackExamples = 4;

class WitnessSearch {
 public:
  WitnessSearch(std::span<const Node> definitions, Oracle& oracle, Reach reach)
      : definitions_(definitions),
        describer_(oracle),
        context_{&oracle, definitions, &state_},
        reach_(reach),
        examples_(
            definitions, [this](const Node& node, size_t limit) { return from_descriptors(node, Node::nothing(), limit); },
            [this] { return step(); }) {}

  Samples search(const Node& sub, const Node& sup, int depth, size_t limit) {
    Samples out;
    if (limit == 0 || depth > kMaxDepth || !step() || proved_included(sub, sup)) return out;
    if (const Node* unwrapped = unwrap(sub, depth)) return search(*unwrapped, sup, depth + 1, limit);
    if (const Node* unwrapped = unwrap(sup, depth)) return search(sub, *unwrapped, depth + 1, limit);
    if (std::optional<Samples> outside = literals_outside(sub, sup, limit)) return std::move(*outside);
    if (sub.kind() == NodeKind::Union) return each_member(sub, sup, depth, limit, true);
    if (reach_ == Reach::Described) append(out, from_descriptors(sub, sup, limit), limit);
    append(out, by_shape(sub, sup, depth, limit - out.size()), limit);
    append(out, examples_.examples(sub, depth + 1, kFallbackExamples), limit);
    return out;
  }

  std::optional<Sample> example(const Node& node, int depth) { return examples_.example(node, depth); }

 private:
  bool step() {
    if (steps_ >= kMaxSteps) return false;
    ++steps_;
    return true;
  }

  // Between two literal sets: the constants of `sub` that `sup` does not
  // list (one sorted lookup each, however many there are). Not a literal
  // pair: nullopt.
  static std::optional<Samples> literals_outside(const Node& sub, const Node& sup, size_t limit) {
    std::vector<ir::PoolIndex> mine, theirs;
    if (!literal_list(sub, mine) || !literal_list(sup, theirs)) return std::nullopt;
    std::sort(theirs.begin(), theirs.end());
    Samples out;
    for (ir::PoolIndex c : mine) {
      if (out.size() >= limit) break;
      if (!std::binary_search(theirs.begin(), theirs.end(), c)) out.push_back(Sample::of_constant(c));
    }
    return out;
  }

  // The search for each member of `sub` (or of `sup`) against the other
  // side, sharing `limit` fairly: a share each first, then what is left in
  // member order, so an early member cannot crowd out a later one.
  Samples each_member(const Node& sub, const Node& sup, int depth, size_t limit, bool members_of_sub) {
    Samples out;
    std::span<const Node> members = members_of_sub ? sub.members() : sup.members();
    if (members.empty()) return out;
    const size_t share = std::max<size_t>(1, limit / members.size());
    std::vector<size_t> taken(members.size(), 0);
    for (size_t i = 0; i < members.size() && out.size() < limit; ++i) {
      Samples found = members_of_sub ? search(members[i], sup, depth + 1, std::min(share, limit - out.size()))
                                     : search(sub, members[i], depth + 1, std::min(share, limit - out.size()));
      taken[i] = found.size();
      append(out, std::move(found), limit);  // a proposal already made is not made twice
    }
    for (size_t i = 0; i < members.size() && out.size() < limit; ++i) {
      if (taken[i] < share) continue;  // that member had nothing more to give
      Samples found = members_of_sub ? search(members[i], sup, depth + 1, taken[i] + limit - out.size())
                                     : search(sub, members[i], depth + 1, taken[i] + limit - out.size());
      found.erase(found.begin(), found.begin() + std::min(found.size(), taken[i]));
      append(out, std::move(found), limit);
    }
    return out;
  }

  // Appends what `out` does not hold yet, up to `limit` in all.
  static void append(Samples& out, Samples more, size_t limit) {
    for (Sample& s : more) {
      if (out.size() >= limit) return;
      if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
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
    // Refinements: the shapes of their bases (the check keeps what holds
    // the constraints).
    if (sub.kind() == NodeKind::Refined || sup.kind() == NodeKind::Refined) {
      const Node& a = refined_base(sub);
      const Node& b = refined_base(sup);
      if (&a != &sub || &b != &sup) return by_shape(a, b, depth, limit);
    }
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
      return each_member(sub, sup, depth, limit, false);
    return out;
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
    std::optional<Sample> base = examples_.smallest_record(sub, depth);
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
    // A field of `sup` that `sub` does not declare but admits as an
    // undeclared key: that key with a value outside the field's.
    for (const ir::Field& wanted : sup.fields()) {
      if (field_named(sub, wanted.name_view()) || out.size() >= limit) continue;
      for (const ir::Clause& clause : sub.clauses()) {
        NodeKind key_kind = refined_base(clause.key).kind();
        if (key_kind != NodeKind::Anything && key_kind != NodeKind::Str) continue;
        for (Sample& w : search(clause.value, wanted.node, depth + 1, std::min(limit - out.size(), kNestedLimit))) {
          Sample record = *base;
          put(record, wanted.name_view(), std::move(w));
          offer(std::move(record));
        }
        break;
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
    // Undeclared keys `sub` admits through a catch-all clause: a key no field
    // names or one outside `sup`'s clause keys, with a value of the clause
    // or one outside `sup`'s clause values; and two such keys at once.
    for (const ir::Clause& clause : sub.clauses()) {
      if (out.size() >= limit) break;
      Samples keys;
      NodeKind key_kind = refined_base(clause.key).kind();
      if (key_kind == NodeKind::Anything || key_kind == NodeKind::Str)
        keys.push_back(Sample::of_text(Sample::Kind::Str, undeclared_key(sub, sup)));
      else if (std::optional<Sample> key = example(clause.key, depth + 1))
        keys.push_back(std::move(*key));
      Samples values;
      for (const ir::Clause& other : sup.clauses()) {
        append(keys, search(clause.key, other.key, depth + 1, 1), kNestedLimit + 1);
        append(values, search(clause.value, other.value, depth + 1, kNestedLimit), kNestedLimit);
      }
      append(values, examples_.examples(clause.value, depth + 1, kNestedLimit), 2 * kNestedLimit);
      for (const Sample& key : keys)
        for (const Sample& value : values) {
          Sample record = *base;
          record.items.push_back(key);
          record.items.push_back(value);
          offer(std::move(record));
        }
      if (!keys.empty() && !values.empty() && keys.front().kind == Sample::Kind::Str) {
        Sample record = *base;
        for (const std::string& name : {keys.front().text, keys.front().text + "_2"}) {
          record.items.push_back(Sample::of_text(Sample::Kind::Str, name));
          record.items.push_back(values.front());
        }
        offer(std::move(record));
      }
    }
    return out;
  }

  Samples sequence_differences(const Node& sub, const Node& sup, int depth, size_t limit) {
    Samples out;
    std::optional<Sample> base = examples_.smallest_sequence(sub, depth);
    if (!base) return out;
    auto offer = [&](Sample s) {
      if (out.size() < limit) out.push_back(std::move(s));
    };
    const size_t have = sub.prefix().size(), want = sup.prefix().size();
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
    // The bare prefix: a length `sup` may not allow.
    offer(*base);
    // Longer sequences through the tail: one item more, and one past `sup`'s
    // fixed length.
    std::optional<Sample> filler = sub.tail() ? example(*sub.tail(), depth + 1) : std::nullopt;
    if (filler) {
      Sample longer = *base;
      longer.items.push_back(*filler);
      offer(longer);
      Sample repeated = longer;  // two equal items: for a uniqueness test
      repeated.items.push_back(*filler);
      offer(std::move(repeated));
      if (!sup.tail() && want + 1 > have + 1 && want + 1 - have <= 64) {
        while (longer.items.size() < want + 1) longer.items.push_back(*filler);
        offer(std::move(longer));
      }
    }
    return out;
  }

  std::span<const Node> definitions_;
  OracleDescriber describer_;
  QueryState state_;
  RelationContext context_;
  Reach reach_;
  WitnessExamples examples_;
  uint32_t steps_ = 0;
};

}  // namespace

std::vector<Sample> witness_candidates(const Node& sub, const Node& sup, std::span<const Node> definitions,
                                       Oracle& oracle, size_t limit, Reach reach) {
  WitnessSearch search(definitions, oracle, reach);
  return search.search(sub, sup, 0, limit);
}

}  // namespace tarnwick::relation
