// Reading a TypedDict: fields from the gathered annotations, their required
// flags from qualifiers or `__required_keys__`, then the catch-all clause.
#include "frontend/records/typed_dict.hpp"

#include <utility>
#include <vector>

#include "frontend/build_node.hpp"
#include "frontend/depth_guard.hpp"
#include "frontend/extension_names.hpp"
#include "frontend/records/class_annotations.hpp"
#include "frontend/records/field_name.hpp"
#include "frontend/typing_names.hpp"
#include "ir/constructors.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Node;

// What a qualifier says about a field: required, optional, or nothing.
enum class Requiredness { Required, Optional, Unsaid, Error };

// `object.__origin__`: 1 with `origin` set, 0 when absent, -1 with an error.
int origin_of(PyObject* object, const TypingNames& names, py::Owned& origin) {
  // The out-pointer's reference, or null, is handed to `origin` whatever the result, so `origin`
  // is empty when the attribute is absent or an error occurs.
  PyObject* value = nullptr;
  int found = py::get_optional_attr(object, names.origin_name, &value);
  origin = py::Owned::steal(value);
  return found;
}

// The qualifier's word, looking through `ReadOnly[...]` a bounded number of times.
Requiredness qualified(PyObject* annotation, const TypingNames& names) {
  // Peels `ReadOnly` wrappers until a qualifier shows. `ReadOnly[NotRequired[int]]` has origin
  // `ReadOnly`, its first argument `NotRequired[int]` has origin `NotRequired`, and the result is
  // Optional. Any other origin, such as `list` for `list[int]`, gives Unsaid. Reaching
  // `kMaxFrontendDepth` also gives Unsaid, so `__required_keys__` decides.
  py::Owned current = py::Owned::borrow(annotation);
  for (uint32_t looks = 0; looks < kMaxFrontendDepth; ++looks) {
    py::Owned origin;
    int found = origin_of(current.get(), names, origin);
    if (found < 0) return Requiredness::Error;
    if (!found) return Requiredness::Unsaid;
    // Each qualifier is matched against both the typing object and its `ExtensionNames`
    // counterpart.
    if (is_typing_name(origin.get(), names.required, &ExtensionNames::required))
      return Requiredness::Required;
    if (is_typing_name(origin.get(), names.not_required, &ExtensionNames::not_required))
      return Requiredness::Optional;
    if (!is_typing_name(origin.get(), names.read_only, &ExtensionNames::read_only))
      return Requiredness::Unsaid;
    // Only `ReadOnly` reaches this point. Its first argument is the annotation it wraps, which is
    // examined on the next pass.
    py::Owned arguments = py::Owned::steal(PyObject_GetAttr(current.get(), names.args_name));
    if (!arguments) return Requiredness::Error;
    py::Owned first = py::Owned::steal(PySequence_GetItem(arguments.get(), 0));
    if (!first) return Requiredness::Error;
    current = std::move(first);
  }
  return Requiredness::Unsaid;
}

// 1 when the field is required, 0 when optional, -1 with an error.
int is_required(PyObject* name, PyObject* annotation, PyObject* required_keys, const TypingNames& names) {
  switch (qualified(annotation, names)) {
    case Requiredness::Required: return 1;
    case Requiredness::Optional: return 0;
    case Requiredness::Error: return -1;
    case Requiredness::Unsaid: break;
  }
  // With no qualifier, membership in `__required_keys__` decides. `PySequence_Contains` already
  // returns 1, 0 or -1, which matches this function's convention.
  return PySequence_Contains(required_keys, name);
}

std::optional<ir::Field> read_field(PyObject* name, PyObject* annotation, PyObject* required_keys,
                                    const TypingNames& names, BuildContext& context) {
  // As with dataclasses, the key is read through `str()`. The node is built from the whole
  // annotation, qualifiers included, before requiredness is settled.
  py::Owned text = py::Owned::steal(PyObject_Str(name));
  if (!text) return std::nullopt;
  std::optional<std::string_view> utf8 = field_name_text(text.get());
  if (!utf8) return std::nullopt;
  std::optional<Node> node = build_node(annotation, context);
  if (!node) return std::nullopt;
  int required = is_required(name, annotation, required_keys, names);
  if (required < 0) return std::nullopt;
  // The stringified name object, not the original key, keys the per-thread text cache.
  return make_field(text.get(), *utf8, std::move(*node), required);
}

// `getattr(cls, name)` if present: 1 with `value` set, 0 when absent, -1 with an error.
int class_attribute(PyObject* cls, const char* name, py::Owned& value) {
  // `found_value` becomes owned by `value` in every case, and is null unless the result is 1.
  PyObject* found_value = nullptr;
  int found = py::get_optional_attr_string(cls, name, &found_value);
  value = py::Owned::steal(found_value);
  return found;
}

// `None` and the no-extra-items marker both declare that extras carry no type, so the clause value
// stays "anything".
bool is_no_extra_items(PyObject* extra, const TypingNames& names) {
  return extra == Py_None || is_typing_name(extra, names.no_extra_items, &ExtensionNames::no_extra_items);
}

// The catch-all clauses: none for a closed class, else one for string keys.
std::optional<std::vector<ir::Clause>> extra_clauses(PyObject* cls, const TypingNames& names,
                                                     BuildContext& context) {
  // A truthy `__closed__` gives an empty clause list, so the record accepts no keys beyond its
  // fields. A failing truth test aborts the read.
  py::Owned closed;
  int found = class_attribute(cls, "__closed__", closed);
  if (found < 0) return std::nullopt;
  if (found) {
    int truth = PyObject_IsTrue(closed.get());
    if (truth < 0) return std::nullopt;
    if (truth) return std::vector<ir::Clause>{};
  }
  py::Owned extra;
  found = class_attribute(cls, "__extra_items__", extra);
  if (found < 0) return std::nullopt;
  // When `__extra_items__` is absent, the clause is string key to anything. When it is `int`, the
  // clause is string key to int.
  Node value = Node::anything();
  if (found && !is_no_extra_items(extra.get(), names)) {
    std::optional<Node> built = build_node(extra.get(), context);
    if (!built) return std::nullopt;
    value = std::move(*built);
  }
  std::vector<ir::Clause> clauses;
  clauses.push_back(ir::Clause{Node::scalar(ir::NodeKind::Str), std::move(value)});
  return clauses;
}

}  // namespace

// Fields follow the iteration order of the annotations dict, which is `class_annotations`'s merge
// order. `__required_keys__` is fetched once and consulted only for fields whose annotation has no
// qualifier.
std::optional<Node> read_typed_dict(PyObject* cls, BuildContext& context) {
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  py::Owned annotations = py::Owned::steal(class_annotations(cls));
  if (!annotations) return std::nullopt;
  if (!PyDict_Check(annotations.get())) {
    PyErr_Format(PyExc_TypeError, "the annotations of a TypedDict must be a dict, not %.200s",
                 Py_TYPE(annotations.get())->tp_name);
    return std::nullopt;
  }
  py::Owned required_keys = py::Owned::steal(PyObject_GetAttr(cls, names->required_keys_name));
  if (!required_keys) return std::nullopt;

  std::vector<ir::Field> fields;
  Py_ssize_t position = 0;
  PyObject* name = nullptr;
  PyObject* annotation = nullptr;
  // The annotations dict is this reader's own, so nothing else can change it.
  while (PyDict_Next(annotations.get(), &position, &name, &annotation)) {
    std::optional<ir::Field> field = read_field(name, annotation, required_keys.get(), *names, context);
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
  }
  // Extras are read after every field, so a failure in a field stops the read before `__closed__`
  // or `__extra_items__` is touched.
  std::optional<std::vector<ir::Clause>> clauses = extra_clauses(cls, *names, context);
  if (!clauses) return std::nullopt;
  return ir::make_record(std::move(fields), std::move(*clauses));
}

}  // namespace tarnwick::frontend
