// Converting native JSON nodes to Python objects. The recursion follows the
// document, whose nesting the scanner bounds at 200. Object keys go through a
// KeyCache for the one conversion, so the keys a document repeats are made
// once, as the Python builder makes them.
#include "json/to_python.hpp"

#include <string>

#include "json/key_cache.hpp"
#include "json/python_values.hpp"
#include "py/owned.hpp"

namespace tarnwick::json {

namespace {

class Converter {
 public:
  PyObject* convert(const JsonValue& node) {
    switch (node.kind()) {
      case JsonKind::JsonNull: return Py_NewRef(Py_None);
      case JsonKind::JsonBool: return Py_NewRef(node.bool_value() ? Py_True : Py_False);
      case JsonKind::JsonInt: return PyLong_FromLongLong(node.int_value());
      case JsonKind::JsonBigInt: return big_int_object(node.big_int_digits());
      case JsonKind::JsonFloat: return PyFloat_FromDouble(node.float_value());
      case JsonKind::JsonString: return text_object(node.string_text(scratch_), node.string_is_ascii());
      case JsonKind::JsonArray: return list_object(node);
      case JsonKind::JsonObject: return dict_object(node);
    }
    Py_RETURN_NONE;
  }

 private:
  PyObject* list_object(const JsonValue& node) {
    const auto items = node.items();
    py::Owned list = py::Owned::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
      PyObject* item = convert(items[i]);
      if (!item) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
  }

  PyObject* key_object(std::string_view key) {
    const bool ascii = is_ascii(key);
    if (KeyCache::cacheable(key, ascii)) return keys_.get(key);
    return text_object(key, ascii);
  }

  PyObject* dict_object(const JsonValue& node) {
    const auto members = node.members();
    py::Owned dict = py::Owned::steal(presized_dict(members.size()));
    if (!dict) return nullptr;
    for (const JsonMember& member : members) {
      py::Owned key = py::Owned::steal(key_object(member.key));
      py::Owned value = py::Owned::steal(key ? convert(member.value) : nullptr);
      if (!value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) return nullptr;
    }
    return dict.release();
  }

  KeyCache keys_;
  std::string scratch_;  // the decoded text of an undecoded string
};

}  // namespace

PyObject* to_python(const JsonValue& node) {
  Converter converter;
  return converter.convert(node);
}

}  // namespace tarnwick::json
