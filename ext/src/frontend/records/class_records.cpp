// Reading dataclasses (through `dataclasses.fields`) and named tuples
// (through `_fields`), both over the gathered class annotations.
#include "frontend/records/class_records.hpp"

#include <utility>
#include <vector>

#include "frontend/build_node.hpp"
#include "frontend/generics/shapes.hpp"
#include "frontend/records/class_annotations.hpp"
#include "frontend/records/field_name.hpp"
#include "frontend/typing_names.hpp"
#include "ir/constructors.hpp"
#include "py/once_cell.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Node;

// Filled on first use by `load_fields_function`; when that load fails, `get` gives null and the
// import or lookup error stays set for the caller.
py::OnceCell<PyObject*> fields_function;  // dataclasses.fields, kept for the life of the process

// Imports `dataclasses` and stores a new reference to its `fields` in `out`. The module reference
// is dropped on return, while the stored function keeps its own reference. Returns false with the
// Python error left set when either step fails.
bool load_fields_function(PyObject*& out) {
  py::Owned module = py::Owned::steal(PyImport_ImportModule("dataclasses"));
  if (!module) return false;
  out = PyObject_GetAttrString(module.get(), "fields");
  return out != nullptr;
}

// The annotations of `cls`, which must be a dict; null with an exception set.
py::Owned annotations_dict(PyObject* cls) {
  // `class_annotations` may yield a mapping that is not a dict, but the readers below look names
  // up with `PyDict_GetItemWithError`, so any other type is refused here. A null result passes
  // through with its exception already set.
  py::Owned annotations = py::Owned::steal(class_annotations(cls));
  if (annotations && !PyDict_Check(annotations.get())) {
    PyErr_Format(PyExc_TypeError, "the annotations of a class must be a dict, not %.200s",
                 Py_TYPE(annotations.get())->tp_name);
    return py::Owned();
  }
  return annotations;
}

// The names `dataclasses.fields(cls)` lists, as a tuple of whatever each
// entry's `name` is; null with an exception set.
py::Owned dataclass_field_names(PyObject* cls) {
  PyObject** fields = fields_function.get(load_fields_function);
  if (!fields) return py::Owned();
  py::Owned entries = py::Owned::steal(PyObject_CallOneArg(*fields, cls));
  if (!entries) return py::Owned();
  // Whatever `fields` returns is copied into a tuple, so its size and items stay fixed while the
  // names are read.
  py::Owned sequence = py::Owned::steal(PySequence_Tuple(entries.get()));
  if (!sequence) return py::Owned();
  Py_ssize_t count = PyTuple_GET_SIZE(sequence.get());
  py::Owned names = py::Owned::steal(PyTuple_New(count));
  if (!names) return py::Owned();
  for (Py_ssize_t i = 0; i < count; ++i) {
    // Each `name` is a new reference that `PyTuple_SET_ITEM` takes over. If a lookup fails
    // partway, the partly filled tuple is released with `names`.
    PyObject* name = PyObject_GetAttrString(PyTuple_GET_ITEM(sequence.get(), i), "name");
    if (!name) return py::Owned();
    PyTuple_SET_ITEM(names.get(), i, name);
  }
  return names;
}

// The field for `name` if the annotations have it: 1 with `field` set, 0 when
// not annotated, -1 with an exception set.
int annotated_field(PyObject* name, PyObject* annotations, BuildContext& context,
                    std::optional<ir::Field>& field) {
  // The annotation is a borrowed reference. Null with no exception means the name has no
  // annotation, which gives 0, and the caller then leaves that name out of the object.
  PyObject* annotation = PyDict_GetItemWithError(annotations, name);
  if (!annotation) return PyErr_Occurred() ? -1 : 0;
  // Held strongly because `PyObject_Str` and `build_node` can run Python code that changes the
  // dict and would otherwise free the annotation.
  py::Owned held = py::Owned::borrow(annotation);
  // The name goes through `str()` first, because `field_name_text` needs a str. Every dataclass
  // field is marked required.
  py::Owned text = py::Owned::steal(PyObject_Str(name));
  if (!text) return -1;
  std::optional<std::string_view> utf8 = field_name_text(text.get());
  if (!utf8) return -1;
  ir::Text stored = field_text(text.get(), *utf8);
  std::optional<Node> node = build_node(annotation, context);
  if (!node) return -1;
  field = ir::Field{std::move(stored), std::move(*node), true};
  return 1;
}

}  // namespace

// The annotations are gathered first, then names come in `dataclasses.fields` order, and names
// without an annotation are skipped. When no field remains, the result is the bare isinstance
// node, with no meet.
std::optional<Node> read_dataclass(PyObject* cls, BuildContext& context) {
  py::Owned annotations = annotations_dict(cls);
  if (!annotations) return std::nullopt;
  // The class is stored as a constant in the context, and the instance node refers to that
  // constant.
  Node instance = Node::instance(context.insert_constant(cls));
  py::Owned names = dataclass_field_names(cls);
  if (!names) return std::nullopt;
  std::vector<ir::Field> attributes;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names.get()); ++i) {
    std::optional<ir::Field> field;
    if (annotated_field(PyTuple_GET_ITEM(names.get(), i), annotations.get(), context, field) < 0)
      return std::nullopt;
    if (field) attributes.push_back(std::move(*field));
  }
  if (attributes.empty()) return instance;
  std::vector<Node> parts;
  parts.push_back(std::move(instance));
  parts.push_back(ir::make_object(std::move(attributes)));
  return ir::meet(std::move(parts), context.definitions);
}

// Names come from the class's `_fields`. Each position becomes one tuple item, so a missing
// annotation becomes "anything" and the positions stay aligned. For example, `namedtuple('P', 'x
// y')` has no annotations and reads as the class met with a two-item tuple of anything.
std::optional<Node> read_named_tuple(PyObject* cls, BuildContext& context) {
  const TypingNames* names = typing_names();
  if (!names) return std::nullopt;
  py::Owned annotations = annotations_dict(cls);
  if (!annotations) return std::nullopt;
  Node instance = Node::instance(context.insert_constant(cls));
  py::Owned declared = py::Owned::steal(PyObject_GetAttr(cls, names->fields_name));
  if (!declared) return std::nullopt;
  py::Owned field_names = py::Owned::steal(PySequence_Tuple(declared.get()));
  if (!field_names) return std::nullopt;
  std::vector<Node> items;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(field_names.get()); ++i) {
    PyObject* annotation = PyDict_GetItemWithError(annotations.get(), PyTuple_GET_ITEM(field_names.get(), i));
    if (!annotation) {
      if (PyErr_Occurred()) return std::nullopt;
      items.push_back(Node::anything());
      continue;
    }
    // Held for the same reason as in `annotated_field`: `build_node` may run code that changes the
    // annotations dict.
    py::Owned held = py::Owned::borrow(annotation);
    std::optional<Node> item = build_node(annotation, context);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  std::vector<Node> parts;
  parts.push_back(std::move(instance));
  // The items, in `_fields` order, form the fixed-length tuple shape that is met with the class.
  parts.push_back(sequence_node(true, std::move(items), std::nullopt));
  return ir::meet(std::move(parts), context.definitions);
}

}  // namespace tarnwick::frontend
