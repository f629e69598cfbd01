// Reading a dict literal pair by pair in the dict's own order, from a
// snapshot of its pairs, then the check that no name is declared twice: as
// "a" and "a?", or as two keys the dict holds apart although their texts are
// equal (a str subclass with its own hash).
#include "frontend/records/record_literal.hpp"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "errors/printable.hpp"
#include "errors/quoted.hpp"
#include "frontend/build_node.hpp"
#include "frontend/generics/key_check.hpp"
#include "frontend/records/field_name.hpp"
#include "frontend/refusal.hpp"
#include "ir/constructors.hpp"
#include "ir/order.hpp"
#include "py/owned.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::frontend {
namespace {

struct RecordParts {
  std::vector<ir::Field> fields;
  std::vector<ir::Clause> clauses;
};

bool read_field(PyObject* key, PyObject* value, BuildContext& context, RecordParts& parts) {
  std::optional<std::string_view> text = field_name_text(key);
  if (!text) return false;
  bool optional = !text->empty() && text->back() == '?';
  if (optional) text->remove_suffix(1);
  // The name is copied before the value runs any code that could drop the key.
  ir::Text name = field_text(key, *text);
  std::optional<ir::Node> node = build_node(value, context);
  if (!node) return false;
  parts.fields.emplace_back(std::move(name), std::move(*node), !optional);
  return true;
}

bool read_clause(PyObject* key, PyObject* value, BuildContext& context, RecordParts& parts) {
  std::optional<ir::Node> key_node = build_node(key, context);
  if (!key_node) return false;
  if (!is_plain_key(*key_node)) {
    refuse_refined_key(key);
    return false;
  }
  std::optional<ir::Node> value_node = build_node(value, context);
  if (!value_node) return false;
  parts.clauses.push_back(ir::Clause{std::move(*key_node), std::move(*value_node)});
  return true;
}

// How many fields, from the first, are in strictly increasing name order:
// all of them in the common case, which repeats no name and needs no sort.
size_t name_ordered_prefix(const std::vector<ir::Field>& fields) {
  size_t ordered = 1;
  while (ordered < fields.size() &&
         ir::compare_names(fields[ordered - 1].name_view(), fields[ordered].name_view()) < 0)
    ++ordered;
  return ordered;
}

// The first field whose name an earlier field already declared, if any.
const ir::Field* first_duplicate(const std::vector<ir::Field>& fields) {
  std::unordered_set<std::string_view> seen;
  for (const ir::Field& field : fields)
    if (!seen.insert(field.name_view()).second) return &field;
  return nullptr;
}

std::nullopt_t refuse_duplicate(std::string_view name) {
  std::string message = "the key ";
  message += errors::quoted(name, errors::is_printable);
  message +=
      " is declared twice in this record: a name and the same name with a trailing `?` are one "
      "field, so write it once with the type and the optionality it has";
  return raise_message(PyExc_ValueError, message);
}

// The literal's pairs as they are now, each held by a strong reference.
struct Pairs {
  std::vector<py::Owned> keys;
  std::vector<py::Owned> values;
};

Pairs snapshot(PyObject* literal) {
  Pairs pairs;
  const size_t size = size_t(PyDict_GET_SIZE(literal));
  pairs.keys.reserve(size);
  pairs.values.reserve(size);
  // Copying references runs no user code, so the dict cannot change during
  // the loop (another thread is held off by its lock).
  py::with_object_lock(literal, [&] {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(literal, &position, &key, &value)) {
      pairs.keys.push_back(py::Owned::borrow(key));
      pairs.values.push_back(py::Owned::borrow(value));
    }
  });
  return pairs;
}

}  // namespace

std::optional<ir::Node> read_record_literal(PyObject* literal, BuildContext& context) {
  // A snapshot of the pairs: reading a value may run code that changes the
  // dict, which must not add, drop or repeat a field of this record.
  const Pairs pairs = snapshot(literal);
  RecordParts parts;
  parts.fields.reserve(pairs.keys.size());
  for (size_t i = 0; i < pairs.keys.size(); ++i) {
    PyObject* key = pairs.keys[i].get();
    PyObject* value = pairs.values[i].get();
    bool read = PyUnicode_Check(key) ? read_field(key, value, context, parts)
                                     : read_clause(key, value, context, parts);
    if (!read) return std::nullopt;
  }
  if (name_ordered_prefix(parts.fields) >= parts.fields.size())
    return ir::make_record_in_name_order(std::move(parts.fields), std::move(parts.clauses));
  if (const ir::Field* duplicate = first_duplicate(parts.fields)) return refuse_duplicate(duplicate->name_view());
  return ir::make_record(std::move(parts.fields), std::move(parts.clauses));
}

}  // namespace tarnwick::frontend
