// Deciding and explaining dicts.
#include "check/walk/dicts.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "check/walk/dict_clauses.hpp"
#include "check/walk/dict_lookup.hpp"
#include "check/walk/dispatch.hpp"
#include "check/walk/native_decision.hpp"
#include "errors/codes.hpp"
#include "errors/expected.hpp"
#include "errors/key_segment.hpp"
#include "errors/printable.hpp"

namespace tarnwick::check {
namespace {

using ir::Node;
using ir::NodeKind;

constexpr size_t kNamesScannedByIdentity = 16;

// The field names of a dict node: from the precompute, or made for this call.
class FieldNames {
 public:
  FieldNames(const WalkContext& context, const Node& dict) : FieldNames(record_keys(context, dict), dict) {}
  FieldNames(const RecordKeys* keys, const Node& dict) : keys_(keys), fields_(dict.fields()) {}

  static const RecordKeys* record_keys(const WalkContext& context, const Node& dict) noexcept {
    return context.precompute ? context.precompute->record_keys(dict) : nullptr;
  }

  bool interned() const noexcept { return keys_ != nullptr || fields_.empty(); }
  const RecordKeys* keys() const noexcept { return keys_; }
  std::span<const ir::Field> fields() const noexcept { return fields_; }

  // The name of field i as a str (borrowed from the precompute, or new in
  // `fresh`); null with an exception set.
  PyObject* name(size_t i, py::Owned& fresh) const {
    if (keys_) return keys_->names[i];
    fresh = py::Owned::steal(interned_name(fields_[i].name_view()));
    return fresh.get();
  }

  // The field named by a key met while visiting a dict's entries, or -1.
  // A dict written with the record's literal keys holds the interned name
  // objects themselves, usually in field order: so the field after the last
  // one found is tried first, then every name by identity, then the text.
  int64_t field_of_entry(PyObject* key, size_t& next) {
    if (keys_) {
      const std::vector<PyObject*>& interned = keys_->names;
      if (next < interned.size() && (interned[next] == key || same_exact_text(interned[next], key)))
        return int64_t(next++);
      if (interned.size() <= kNamesScannedByIdentity) {
        for (size_t i = 0; i < interned.size(); ++i) {
          if (interned[i] != key) continue;
          next = i + 1;
          return int64_t(i);
        }
      }
    }
    int64_t field = field_of(key);
    if (field >= 0) next = size_t(field) + 1;
    return field;
  }

  // The index of the declared field named by a str key, or -1. Kept out of
  // line: the deciding walk recurses through its callers.
  [[gnu::noinline]] int64_t field_of(PyObject* key) {
    if (!PyUnicode_Check(key) || fields_.empty()) return -1;
    return field_by_text(name_index(), key);
  }

 private:
  const FieldIndex& name_index() {
    if (keys_) return keys_->field_of;
    if (!temporary_) {
      temporary_ = std::make_unique<FieldIndex>();
      for (uint32_t i = 0; i < fields_.size(); ++i) temporary_->emplace(fields_[i].name_view(), i);
    }
    return *temporary_;
  }

  const RecordKeys* keys_;
  std::span<const ir::Field> fields_;
  std::unique_ptr<FieldIndex> temporary_;  // built for a call only when the precompute has no index
};

// Which declared fields an entry-driven visit has met: one bit per field, in
// a word on the stack for up to 64 fields.
class SeenFields {
 public:
  explicit SeenFields(size_t count) {
    if (count > 64) spilled_.assign((count + 63) / 64, 0);
  }
  // Marks field i as seen; whether it was not seen before.
  bool first_sighting(size_t i) {
    uint64_t& word = spilled_.empty() ? word_ : spilled_[i / 64];
    uint64_t bit = uint64_t(1) << (i % 64);
    bool first = (word & bit) == 0;
    word |= bit;
    return first;
  }

 private:
  uint64_t word_ = 0;
  std::vector<uint64_t> spilled_;
};

// Whether some clause, tried in order, admits both the key and the value.
[[gnu::noinline]] bool admitted(WalkContext& context, const Node& dict, PyObject* key, PyObject* value) {
  SubWalk sub(context, WalkMode::Decide, nullptr);
  for (const ir::Clause& clause : dict.clauses())
    if (context.check(clause.key, PyValue{key}) && context.check(clause.value, PyValue{value})) return true;
  return false;
}

// Whether the open clause admits the entries of a dict of `size` that are
// not a declared field's.
[[gnu::noinline]] int others_admitted(PyObject* object, Py_ssize_t size, Clauses shape) {
  switch (shape) {
    case Clauses::AnyKeyAnyValue:
      return 1;
    case Clauses::StrKeyAnyValue:
      return visit_entries(object, size, [](PyObject* key, PyObject*) { return PyUnicode_Check(key) != 0; }) ? 1 : 0;
    default:
      return 0;
  }
}

// Counting's answer once every declared field held, `found` of them present
// in a dict whose size was `size`: every entry was a field's, or the open
// clause admits the others.
inline int counted_answer(PyObject* object, Py_ssize_t size, Py_ssize_t found, Clauses shape) {
  if (PyDict_GET_SIZE(object) != size) return 0;
  if (found == size) return 1;
  return others_admitted(object, size, shape);
}

// Where the counting strategy starts: at field `first`, with `found` of the
// fields before it present and the dict's size read as `size`.
struct CountFrom {
  size_t first = 0;
  Py_ssize_t found = 0;
  Py_ssize_t size = 0;
};

// The counting strategy: 1 member, 0 not a member, -1 a lookup raised (the
// entry-driven strategy decides instead). `held` is set to the number of
// declared fields that held before a failure.
[[gnu::noinline]] int decide_by_counting(WalkContext& context, const Node& dict, PyObject* object, FieldNames& names,
                                         Clauses shape, uint32_t& held, CountFrom from) {
  const Py_ssize_t size = from.size;
  auto fields = names.fields();
  Py_ssize_t found = from.found;
  for (size_t i = from.first; i < fields.size(); ++i) {
    held = uint32_t(i);
    py::Owned fresh;
    PyObject* name = names.name(i, fresh);
    if (!name) return context.fold_exception() ? 0 : -1;
    py::Owned item;
    int present = dict_lookup(object, name, item);
    if (present < 0) {
      // A stored key's __eq__ raised: the entry-driven strategy, which needs
      // no lookup, decides instead; a fatal signal still ends the walk.
      return context.fold_exception() ? 0 : -1;
    }
    if (!present) {
      if (fields[i].required) return 0;
      continue;
    }
    ++found;
    if (!context.check(fields[i].node, PyValue{item.get()})) return 0;
  }
  held = uint32_t(fields.size());
  return counted_answer(object, size, found, shape);
}

// One visit of a record's entries standing in for counting's lookups of the
// leading fields: those up to and including the first field that is not a
// scalar kind (field order). No user code runs before counting has checked
// that field, so what the visit reads is what those lookups would find: the
// scalar fields are decided on the spot by their type flags, and the first
// other field's value is held for the walk. Keys are resolved by identity
// with the interned names, then by text. A key that is not an exact str may
// equal a name by its own `__eq__` and `__hash__`, so the visit gives up on
// it and counting looks every field up.
class LeadingFields {
 public:
  static constexpr size_t kMaxFields = 64;

  LeadingFields(std::span<const ir::Field> fields, const RecordKeys& keys) noexcept
      : fields_(fields), end_(keys.leading) {}
  LeadingFields(const LeadingFields&) = delete;
  LeadingFields& operator=(const LeadingFields&) = delete;
  ~LeadingFields() { Py_XDECREF(last_value_); }

  // Whether every key was an exact str. The dict is locked for the visit
  // (a no-op unless the interpreter is free-threaded) and nothing in it
  // calls into the interpreter, so it reads one state of the dict: its
  // `size_` entries, after which no call would find another. With
  // `kOrderHint`, for records of scalars (a dict written in field order meets
  // each field right after the one before it), that field's name is
  // compared first; a record with other fields is rarely written in the
  // order of its names, and the miss costs more than the hits save.
  template <bool kOrderHint>
  bool visit(PyObject* object, const RecordKeys& keys) {
    return py::with_object_lock(object, [&] {
      size_ = PyDict_GET_SIZE(object);
      Py_ssize_t position = 0;
      PyObject* key = nullptr;
      PyObject* value = nullptr;
      const std::span<PyObject* const> names(keys.names);
      size_t expected = 0;  // the field after the last one found, tried first
      for (Py_ssize_t visited = 0; visited < size_ && PyDict_Next(object, &position, &key, &value); ++visited) {
        int64_t field = kOrderHint && expected < names.size() && names[expected] == key
                            ? int64_t(expected)
                            : keys.field_of_key(key);
        if (field == RecordKeys::kNotExactStr) return false;
        if (field < 0) continue;
        expected = size_t(field) + 1;
        if (size_t(field) < end_) note(size_t(field), value);
      }
      return true;
    });
  }

  // The fields the visit stands in for: [0, end()).
  size_t end() const noexcept { return end_; }
  // A bit per leading field: present; present and a scalar one whose value
  // has another kind.
  uint64_t present() const noexcept { return present_; }
  uint64_t failed() const noexcept { return failed_; }
  Py_ssize_t present_count() const noexcept { return present_count_; }
  // The dict's size in the state visited.
  Py_ssize_t size() const noexcept { return size_; }
  // The value of the last leading field, when present and not a scalar kind.
  py::Owned take_last_value() noexcept { return py::Owned::steal(std::exchange(last_value_, nullptr)); }

 private:
  void note(size_t field, PyObject* value) noexcept {
    const uint64_t bit = uint64_t(1) << field;
    present_ |= bit;
    ++present_count_;
    const ir::Node& node = fields_[field].node;
    if (!is_scalar_kind(node.kind())) {
      last_value_ = Py_NewRef(value);
    } else if (!PyValue{value}.has_kind(node.kind())) {
      failed_ |= bit;
    }
  }

  std::span<const ir::Field> fields_;
  size_t end_;
  uint64_t present_ = 0;
  uint64_t failed_ = 0;
  Py_ssize_t present_count_ = 0;
  Py_ssize_t size_ = 0;
  PyObject* last_value_ = nullptr;
};

// What a visit of the leading fields tells counting.
struct LeadingVisit {
  bool visited = false;     // false: a key that is not an exact str (nothing else is set)
  int64_t failing = -1;     // the first leading field counting fails at, or -1
  Py_ssize_t found = 0;     // leading fields present
  Py_ssize_t size = 0;      // the dict's size in the state visited
  py::Owned last_value;     // the last leading field's value, when it is not a scalar kind
};

// Visits the entries in a frame of its own, so that the walk below the
// record does not carry it.
[[gnu::noinline]] LeadingVisit visit_leading(PyObject* object, const RecordKeys& keys,
                                             std::span<const ir::Field> fields) {
  LeadingVisit result;
  LeadingFields leading(fields, keys);
  result.visited = leading.visit<false>(object, keys);
  if (!result.visited) return result;
  // Counting fails at the first leading field that is required and absent
  // or a scalar one of another kind; the fields before it held.
  const uint64_t failing = (keys.leading_required & ~leading.present()) | leading.failed();
  if (failing) result.failing = __builtin_ctzll(failing);
  result.found = leading.present_count();
  result.size = leading.size();
  result.last_value = leading.take_last_value();
  return result;
}

// Whether the leading fields may be read by a visit: the record's names are
// interned, it has at most 64 fields, no clause or only the open one, and
// the scalar checks the visit makes in place of dispatches have room below
// the nesting bound.
bool visit_fits(const WalkContext& context, const FieldNames& names, Clauses shape) {
  return names.keys() && shape != Clauses::Other && names.fields().size() <= LeadingFields::kMaxFields &&
         context.depth + 1 < kMaxNesting;
}

// Whether an undeclared key and its value are admitted, by the clauses' shape.
bool undeclared_admitted(WalkContext& context, const Node& dict, Clauses shape, PyObject* key, PyObject* value) {
  switch (shape) {
    case Clauses::None: return false;
    case Clauses::AnyKeyAnyValue: return true;
    case Clauses::StrKeyAnyValue: return PyUnicode_Check(key) != 0;
    case Clauses::Other: return admitted(context, dict, key, value);
  }
  return false;
}

// The entry-driven strategy: one visit of the dict's entries, each key
// resolved to its field (or judged by the clauses) and each value checked
// once; the required fields met are counted at the end.
[[gnu::noinline]] bool decide_by_entries(WalkContext& context, const Node& dict, PyObject* object,
                                       FieldNames& names) {
  const Clauses shape = clause_shape(dict);
  auto fields = dict.fields();
  Py_ssize_t size = PyDict_GET_SIZE(object);
  // A key moved to the end of the dict while the visit runs (popped and set
  // again by a predicate) is visited twice, so required fields are counted
  // by which were seen, not by how many entries named one.
  SeenFields seen(fields.size());
  size_t required_seen = 0;
  size_t next_field = 0;
  Py_ssize_t position = 0;
  py::Owned key;
  py::Owned value;
  bool every_entry = true;
  while (every_entry && py::dict_next_ref(object, position, key, value)) {
    int64_t field = names.field_of_entry(key.get(), next_field);
    if (field < 0) {
      every_entry = undeclared_admitted(context, dict, shape, key.get(), value.get());
    } else if (context.check(fields[size_t(field)].node, PyValue{value.get()})) {
      if (seen.first_sighting(size_t(field)) && fields[size_t(field)].required) ++required_seen;
    } else {
      every_entry = false;
    }
    if (PyDict_GET_SIZE(object) != size) every_entry = false;
  }
  every_entry = every_entry && PyDict_GET_SIZE(object) == size;
  if (!every_entry || context.abort) return false;
  size_t required = 0;
  for (const ir::Field& field : fields) required += field.required;
  return required_seen == required;
}

// Decides the dict; in an explaining call a failure is noted with the
// number of declared fields that held (none is known after the entry-driven
// strategy, which visits entries in the dict's order).
bool decide_dict(WalkContext& context, const Node& dict, PyObject* object, FieldNames& names) {
  SubWalk sub(context, WalkMode::Decide, nullptr);
  uint64_t refusals = context.stack_refusals;
  Clauses shape = clause_shape(dict);
  uint32_t held = 0;
  int answer = -1;
  // Counting, with the leading fields read by one visit where it fits: the
  // same answer, `held` and user code as counting alone.
  bool decided = false;
  CountFrom from{0, 0, PyDict_GET_SIZE(object)};
  if (visit_fits(context, names, shape)) {
    LeadingVisit leading = visit_leading(object, *names.keys(), names.fields());
    if (leading.visited) {
      from = CountFrom{names.keys()->leading, leading.found, leading.size};
      const size_t last = from.first - 1;
      if (leading.failing >= 0 || (leading.last_value && !context.check(names.fields()[last].node,
                                                                         PyValue{leading.last_value.get()}))) {
        held = uint32_t(leading.failing >= 0 ? size_t(leading.failing) : last);
        answer = 0;
        decided = true;
      }
    }
  }
  if (!decided && from.first > 0 && from.first == names.fields().size()) {
    // The visit stood in for every lookup.
    held = uint32_t(from.first);
    answer = counted_answer(object, from.size, from.found, shape);
  } else if (!decided && names.interned() && shape != Clauses::Other) {
    answer = decide_by_counting(context, dict, object, names, shape, held, from);
  }
  if (answer < 0) {
    held = 0;
    answer = decide_by_entries(context, dict, object, names) ? 1 : 0;
  }
  if (answer == 0 && !context.abort && context.stack_refusals == refusals)
    if (DictFailures* failures = context.dict_failures()) failures->note(dict, object, held);
  return answer == 1;
}

[[gnu::noinline, gnu::cold]] void record_mutation(WalkContext& context, PyObject* object) {
  context.record(errors::codes::kMutatedDuringValidation, std::string(errors::expected::kUnchangedValue),
                 PyValue{object}.text(context));
}

[[gnu::noinline]] void record_missing_key(WalkContext& context, const ir::Field& field) {
  context.record_below(errors::KeySegment::borrowing(field.name), errors::codes::kMissingKey,
                       errors::expected::required_key(field.name_view(), errors::is_printable),
                       std::string(errors::kMissingValue));
}

[[gnu::noinline, gnu::cold]] void record_extra_key(WalkContext& context, PyObject* key) {
  errors::PathSegment segment = errors::key_segment(key, context.pending_error);
  context.note_pending();
  context.record_below(std::move(segment), errors::codes::kExtraForbidden,
                       std::string(errors::expected::kNoUnexpectedKey), PyValue{key}.text(context));
}

// Explains one undeclared entry that no clause admits.
[[gnu::noinline]] void explain_entry(WalkContext& context, const Node& dict, PyObject* key, PyObject* value) {
  auto clauses = dict.clauses();
  if (clauses.empty()) {
    record_extra_key(context, key);
    return;
  }
  KeyStep step(context, key);
  size_t recorded = context.recorded();
  context.check(clauses[0].key, PyValue{key});
  if (!(context.mode == WalkMode::FailFast && context.recorded() > recorded))
    context.check(clauses[0].value, PyValue{value});
}

// Explains the entries whose key names no declared field; whether all were
// admitted with the dict's size unchanged.
[[gnu::noinline]] bool explain_undeclared(WalkContext& context, const Node& dict, PyObject* object,
                                          FieldNames& names) {
  bool all = true;
  bool visited = visit_entries(object, PyDict_GET_SIZE(object), [&](PyObject* key, PyObject* value) {
    if (names.field_of(key) >= 0 || admitted(context, dict, key, value)) return !context.abort;
    all = false;
    explain_entry(context, dict, key, value);
    return context.mode != WalkMode::FailFast && !context.abort;
  });
  return all && visited;
}

// The explanation of a non-member: declared fields in field order, then the
// undeclared entries. The first `held` fields held when the dict was
// decided, so they are only looked up, for the count of fields present. A
// non-member with nothing to show changed under the check
// ("mutated_during_validation").
void explain_dict(WalkContext& context, const Node& dict, PyObject* object, FieldNames& names, uint32_t held) {
  size_t before = context.recorded();
  auto fields = dict.fields();
  Py_ssize_t size = PyDict_GET_SIZE(object);
  Py_ssize_t found = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const ir::Field& field = fields[i];
    int present;
    py::Owned item;
    {
      py::Owned fresh;
      PyObject* name = names.name(i, fresh);
      present = name ? dict_lookup(object, name, item) : -1;
    }
    if (present < 0) {
      if (context.fold_exception()) return;
      present = 0;  // a key whose __eq__ raised: the field counts as absent
    }
    if (present) {
      ++found;
      if (i < held) continue;
      FieldStep step(context, field.name);
      if (context.check(field.node, PyValue{item.get()})) continue;
    } else if (field.required) {
      record_missing_key(context, field);
    } else {
      continue;
    }
    if (context.mode == WalkMode::FailFast || context.abort) return;
  }
  if (found != PyDict_GET_SIZE(object) || PyDict_GET_SIZE(object) != size) {
    explain_undeclared(context, dict, object, names);
    if (context.abort) return;
  }
  if (context.recorded() == before && !context.abort) record_mutation(context, object);
}

// A record of scalars decided by the visit alone, with what decide_dict
// would answer for it: the visit stands in for every lookup, the scalars
// are checked in place and counting's answer follows (1 or 0); -1 for a key
// that is not an exact str (decide_dict decides then). In a frame of its
// own, which the walk below a record never carries.
[[gnu::noinline]] int decide_scalar_record(PyObject* object, const RecordKeys& keys,
                                           std::span<const ir::Field> fields, Clauses shape) {
  LeadingFields leading(fields, keys);
  if (!leading.visit<true>(object, keys)) return -1;
  if ((keys.leading_required & ~leading.present()) | leading.failed()) return 0;
  return counted_answer(object, leading.size(), leading.present_count(), shape);
}

// The native decision's answer (native_decision.hpp) for a record whose keys
// take the native route and that has a step of its own; -1 for any other.
int native_answer(WalkContext& context, const Node& dict, const RecordKeys* keys, PyObject* object) {
  if (!keys || keys->deciding_route != DecidingRoute::Native) return -1;
  const NativeStep* step = keys->native_step(dict);
  return step ? decide_record_natively(context, *step, object) : -1;
}

// Deciding with names made here, so that a deciding dispatch keeps no frame
// of check_dict's. A record of scalars needs none of decide_dict's work
// where its visit fits and no failure is to be noted (a deciding call,
// which keeps no dict failures); a record of JSON-shaped nodes is decided
// natively where its value lets it (native_decision.hpp). Records with the
// same fields share their keys, so the clauses are read from the node.
[[gnu::noinline]] bool decide_fresh(WalkContext& context, const Node& dict, PyObject* object) {
  const RecordKeys* keys = FieldNames::record_keys(context, dict);
  if (keys && keys->deciding_route != DecidingRoute::Counting && !context.explaining()) {
    if (keys->deciding_route == DecidingRoute::Native) {
      const int answer = native_answer(context, dict, keys, object);
      if (answer >= 0) return answer == 1;
    } else if (context.depth + 1 < kMaxNesting) {
      const Clauses shape = clause_shape(dict);
      if (shape != Clauses::Other) {
        int answer = decide_scalar_record(object, *keys, dict.fields(), shape);
        if (answer >= 0) return answer == 1;
      }
    }
  }
  FieldNames names(keys, dict);
  return decide_dict(context, dict, object, names);
}

[[gnu::noinline]] bool decide_then_explain(WalkContext& context, const Node& dict, PyObject* object) {
  FieldNames names(context, dict);
  DictFailures* failures = context.dict_failures();
  const uint32_t* held = failures->find(dict, object);
  if (!held) {
    if (native_answer(context, dict, names.keys(), object) == 1) return true;  // a member needs no notes
    if (decide_dict(context, dict, object, names)) return true;
    if (context.abort) return false;
    held = failures->find(dict, object);
  }
  explain_dict(context, dict, object, names, held ? *held : 0);
  return false;
}

}  // namespace

// A dict is decided before it is explained, and only a non-member is
// explained. A dict below one being explained was decided on the way down
// when the enclosing one was; its note (dict_failures.hpp) stands in for a
// second decision.
bool check_dict(WalkContext& context, const Node& node, const PyValue& value) {
  if (!PyDict_Check(value.object)) {
    record_kind_violation(context, node, value);
    return false;
  }
  if (!context.recording()) return decide_fresh(context, node, value.object);
  return decide_then_explain(context, node, value.object);
}

}  // namespace tarnwick::check
