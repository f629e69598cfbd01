// Loading `TypingNames`: the modules are imported in a fixed order (typing,
// builtins, types, enum, collections.abc); a required entry that fails ends
// the load with its exception, an optional one that fails is left absent.
#include "frontend/typing_names.hpp"

#include <utility>

#include "py/no_exceptions.hpp"
#include "py/once_cell.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

py::OnceCell<TypingNames> cell;

// Strong references taken during one load attempt; released if it fails, so
// a failed load leaves nothing behind and the next build retries cleanly.
class Loader {
 public:
  ~Loader() {
    for (PyObject* object : held_) Py_DECREF(object);
  }

  PyObject* import(const char* module) { return keep(PyImport_ImportModule(module)); }

  // The attribute, or null with the error set.
  PyObject* required(PyObject* module, const char* name) {
    return keep(PyObject_GetAttrString(module, name));
  }

  // The attribute, or null with no error set (any exception is discarded).
  PyObject* optional(PyObject* module, const char* name) {
    PyObject* value = PyObject_GetAttrString(module, name);
    if (!value) PyErr_Clear();
    return keep(value);
  }

  PyObject* interned(const char* text) { return keep(PyUnicode_InternFromString(text)); }

  // Hands every reference over to the process-wide record.
  void commit() { held_.clear(); }

 private:
  PyObject* keep(PyObject* object) {
    if (object) held_.push_back(object);
    return object;
  }
  std::vector<PyObject*> held_;
};

bool load_modules(Loader& loader, TypingNames& names) {
  PyObject* typing = loader.import("typing");
  if (!typing) return false;
  for (const char* name : {"TypeVar", "ParamSpec", "TypeVarTuple", "_SpecialForm"})
    if (PyObject* construct = loader.optional(typing, name)) names.constructs.push_back(construct);
  names.union_form = loader.optional(typing, "Union");
  names.optional_form = loader.optional(typing, "Optional");
  names.never = loader.optional(typing, "Never");
  names.no_extra_items = loader.optional(typing, "NoExtraItems");
  names.no_return = loader.optional(typing, "NoReturn");
  names.type_alias_type = loader.optional(typing, "TypeAliasType");
  names.forward_ref = loader.optional(typing, "ForwardRef");
  names.required = loader.optional(typing, "Required");
  names.not_required = loader.optional(typing, "NotRequired");
  names.read_only = loader.optional(typing, "ReadOnly");
  names.unpack = loader.optional(typing, "Unpack");
  for (const char* name : {"_GenericAlias", "_LiteralGenericAlias", "_UnionGenericAlias"}) {
    PyObject* cls = loader.optional(typing, name);
    if (cls && PyType_Check(cls) && !PyObject_HasAttrString(cls, "__metadata__"))
      names.plain_alias_classes.push_back(cls);
  }
  if (!(names.any = loader.required(typing, "Any"))) return false;
  if (!(names.literal = loader.required(typing, "Literal"))) return false;
  if (!(names.get_origin = loader.required(typing, "get_origin"))) return false;
  if (!(names.get_args = loader.required(typing, "get_args"))) return false;
  if (!(names.get_type_hints = loader.required(typing, "get_type_hints"))) return false;

  PyObject* builtins = loader.import("builtins");
  if (!builtins) return false;
  if (!(names.object = loader.required(builtins, "object"))) return false;
  if (!(names.ellipsis = loader.required(builtins, "Ellipsis"))) return false;
  names.frozendict = loader.optional(builtins, "frozendict");

  PyObject* types = loader.import("types");
  if (!types || !(names.union_type = loader.required(types, "UnionType"))) return false;
  PyObject* enum_module = loader.import("enum");
  if (!enum_module || !(names.enum_class = loader.required(enum_module, "Enum"))) return false;
  PyObject* abc = loader.import("collections.abc");
  return abc && (names.callable = loader.required(abc, "Callable"));
}

bool load_attribute_names(Loader& loader, TypingNames& names) {
  const std::pair<PyObject* TypingNames::*, const char*> kNames[] = {
      {&TypingNames::metadata_name, "__metadata__"},
      {&TypingNames::origin_name, "__origin__"},
      {&TypingNames::args_name, "__args__"},
      {&TypingNames::supertype_name, "__supertype__"},
      {&TypingNames::value_name, "__value__"},
      {&TypingNames::required_keys_name, "__required_keys__"},
      {&TypingNames::fields_name, "_fields"},
      {&TypingNames::is_protocol_name, "_is_protocol"},
      {&TypingNames::is_runtime_protocol_name, "_is_runtime_protocol"},
      {&TypingNames::unpacked_name, "__unpacked__"},
  };
  for (const auto& [member, text] : kNames)
    if (!(names.*member = loader.interned(text))) return false;
  return true;
}

// Never throws: the cell must be unlocked on every way out.
bool load(TypingNames& out) {
  return py::no_exceptions(
      [&] {
        Loader loader;
        TypingNames names;
        if (!load_modules(loader, names) || !load_attribute_names(loader, names)) return false;
        loader.commit();
        out = std::move(names);
        return true;
      },
      false);
}

}  // namespace

const TypingNames* typing_names() { return cell.get(load); }

}  // namespace tarnwick::frontend
