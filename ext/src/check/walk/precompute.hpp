// `Precompute`: the tables a validator fills once, on its first membership
// check, so that the hot paths of the walk compare pointers and hash small
// integers instead of building objects. Four tables, each keyed by the
// identity of the shared schema payload it serves, a list of the
// definitions that are the JSON value set (json_value_sets.hpp) and the
// stream plan for JSON text (json/stream/stream_plan.hpp):
//
//   record keys      a Dict's field list -> the names as interned str objects
//                    (field order), an index from name text to field and
//                    one from the name objects' addresses to field
//   attribute names  an Object's field list -> the names as interned str objects
//   literal sets     a Union whose members are all exact int/str literals ->
//                    its int64 values and its UTF-8 texts (listed when few,
//                    hashed when more)
//   patterns         a Regex constraint -> its compiled whole-text matcher
//
// Filled by one iterative traversal of the root and then of each definition,
// children in the term's order, back edges not followed, each shared payload
// visited once. Immutable afterwards, so any number of threads read it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "check/walk/json_value_sets.hpp"
#include "check/walk/name_hash_index.hpp"
#include "check/walk/name_identity_index.hpp"
#include "check/walk/pattern_hook.hpp"
#include "check/walk/pointer_map.hpp"
#include "ir/schema.hpp"
#include "json/stream/stream_plan.hpp"
#include "py/python.hpp"

namespace tarnwick::check {

class NativePlan;   // native_plan.hpp
struct NativeStep;

using FieldIndex = std::unordered_map<std::string_view, uint32_t>;

// The field `index` gives the UTF-8 text of the str `key`, or -1 (a lone
// surrogate names no field).
inline int64_t field_by_text(const FieldIndex& index, PyObject* key) noexcept {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(key, &size);
  if (!text) {
    PyErr_Clear();
    return -1;
  }
  const auto found = index.find(std::string_view(text, size_t(size)));
  return found == index.end() ? -1 : int64_t(found->second);
}

enum class DecidingRoute { Counting, ScalarVisit, Native };

struct RecordKeys {
  // What `field_of_key` answers for a key that is not an exact str, which
  // may equal a name by an `__eq__` of its own.
  static constexpr int64_t kNotExactStr = -2;

  // The field a dict's key names, read with no call into the interpreter:
  // by the name object's identity, then, for an exact str, by its hash and
  // text; -1 for an exact str that names no field, kNotExactStr for another
  // key.
  int64_t field_of_key(PyObject* key) const noexcept {
    const int64_t field = by_identity.field_of(key);
    return field >= 0 ? field : field_of_text(key);
  }
  // The same for a key that is not a name object itself (as `json.loads`
  // makes them); out of line, so the loop over a dict's entries stays tight
  // where its keys are the names.
  [[gnu::noinline]] int64_t field_of_text(PyObject* key) const noexcept {
    return PyUnicode_CheckExact(key) ? by_hash.field_of(key) : kNotExactStr;
  }

  std::vector<PyObject*> names;                               // interned, owned
  FieldIndex field_of;                                        // views into the schema's texts
  NameIdentityIndex by_identity;                              // the names' own objects
  NameHashIndex by_hash;                                      // the names' hashes
  // The leading fields, up to and including the first that is not a scalar
  // kind, and which of them are required (records of at most 64 fields).
  size_t leading = 0;
  uint64_t leading_required = 0;
  // The native decision's steps (native_plan.hpp) of the records with these
  // fields that it covers, by their clauses' payload.
  std::vector<std::pair<const void*, const NativeStep*>> native_steps;
  const NativeStep* native_step(const ir::Node& dict) const noexcept {
    for (const auto& [clauses, step] : native_steps)
      if (clauses == dict.second_payload()) return step;
    return nullptr;
  }
  // How a deciding call tries the record before counting (dicts.cpp):
  //   ScalarVisit  every field is of a scalar kind, at most 64 of them: the
  //                visit decides it alone when it has no clause or only an
  //                open one (records with the same fields and other clauses
  //                share these keys);
  //   Native       a record with these fields has a native step, and some
  //                field after the first one of another kind (where the visit stands in for every lookup already,
  //                counting is as quick);
  //   Counting     neither.
  DecidingRoute deciding_route = DecidingRoute::Counting;
};

struct AttributeNames {
  std::vector<PyObject*> names;  // interned, owned
};

// Distinct values of one kind: a few are compared one by one, which beats
// hashing them; more are looked up.
template <typename T>
class ValueSet {
 public:
  static constexpr size_t kScanned = 8;

  void add(T value) {
    hashed_.insert(value);
    if (hashed_.size() <= kScanned && listed_.size() < hashed_.size()) listed_.push_back(value);
  }
  bool has(T value) const noexcept {
    if (hashed_.size() > kScanned) return hashed_.count(value) != 0;
    for (const T& listed : listed_)
      if (equal(listed, value)) return true;
    return false;
  }

 private:
  // Texts of one length (enum codes, say) are told apart by their first
  // byte before their whole is compared.
  static bool equal(const T& a, const T& b) noexcept {
    if constexpr (std::is_same_v<T, std::string_view>) return a.size() == b.size() && (a.empty() || a[0] == b[0]) && a == b;
    else return a == b;
  }

  std::unordered_set<T> hashed_;
  std::vector<T> listed_;  // the first kScanned distinct values
};

// The values of a union of exact int and str literals.
struct LiteralSet {
  ValueSet<int64_t> ints;
  ValueSet<std::string_view> texts;  // views into the pooled str objects
};

class Precompute {
 public:
  Precompute();
  Precompute(const Precompute&) = delete;
  Precompute& operator=(const Precompute&) = delete;
  ~Precompute();  // releases the interned names (the interpreter must be attached)

  // Fills the tables for `schema`; false with a Python error set.
  bool fill(const ir::Schema& schema);

  const RecordKeys* record_keys(const ir::Node& dict) const noexcept {
    return record_keys_.find(dict.first_payload());
  }
  const AttributeNames* attribute_names(const ir::Node& object) const noexcept {
    return attribute_names_.find(object.first_payload());
  }
  const LiteralSet* literal_set(const ir::Node& union_node) const noexcept {
    return literal_sets_.find(union_node.first_payload());
  }
  const CompiledPattern* pattern(const ir::Constraint& constraint) const noexcept {
    const std::shared_ptr<const CompiledPattern>* found = patterns_.find(&constraint);
    return found ? found->get() : nullptr;
  }

  // Whether definition `index` is the JSON value set, and with which floats.
  JsonFloats json_value_definition(ir::DefinitionIndex index) const noexcept {
    return index < json_value_definitions_.size() ? json_value_definitions_[index] : JsonFloats::None;
  }

  // The native decision's step for the root, when a deciding call hands the
  // whole value to it (native_decision.hpp): the root is covered by it and is
  // not a record, which chooses its own route. Null otherwise.
  const NativeStep* native_root() const noexcept { return native_root_; }

  // The schema compiled for checking JSON text as it is scanned.
  const json::StreamPlan& stream_plan() const noexcept { return stream_plan_; }

  // Visits every Python object the tables hold (for garbage collection).
  int traverse(visitproc visit, void* arg) const;

 private:
  bool add_record(const ir::Node& dict);
  bool add_attributes(const ir::Node& object);
  bool add_literal_set(const ir::Node& union_node, const ir::ConstantPool& pool);
  void add_patterns(const ir::Node& refined);
  void plan_native_decision(const ir::Schema& schema, const std::vector<const ir::Node*>& dicts);

  PointerMap<RecordKeys> record_keys_;
  PointerMap<AttributeNames> attribute_names_;
  PointerMap<LiteralSet> literal_sets_;
  PointerMap<std::shared_ptr<const CompiledPattern>> patterns_;
  std::vector<JsonFloats> json_value_definitions_;
  json::StreamPlan stream_plan_;
  std::unique_ptr<NativePlan> native_plan_;  // steps point into the tables above
  const NativeStep* native_root_ = nullptr;
};

// A field or attribute name as a new interned str, or null with an error set.
PyObject* interned_name(std::string_view utf8);

}  // namespace tarnwick::check
