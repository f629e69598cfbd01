// Converting native JSON nodes to Python objects. The recursion follows the
// document, whose nesting the scanner bounds at 200.
#include "json/to_python.hpp"

#include <string>

#include "json/key_cache.hpp"
#include "py/owned.hpp"

namespace tarnwick::json {

namespace {

PyObject* text_object(std::string_view text, bool ascii) {
  if (ascii) return KeyCache::make_ascii(text);
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
}

PyObject* big_int_object(std::string_view digits) {
  const std::string terminated(digits);
  return PyLong_FromString(terminated.c_str(), nullptr, 10);
}

PyObject* list_object(const JsonValue& node) {
  const auto items = node.items();
  py::Owned list = py::Owned::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyObject* item = to_python(items[i]);
    if (!item) return nullptr;
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
  }
  return list.release();
}

PyObject* dict_object(const JsonValue& node) {
  py::Owned dict = py::Owned::steal(PyDict_New());
  if (!dict) return nullptr;
  for (const JsonMember& member : node.members()) {
    bool ascii = true;
    for (char c : member.key) ascii &= static_cast<unsigned char>(c) < 0x80;
    py::Owned key = py::Owned::steal(text_object(member.key, ascii));
    py::Owned value = py::Owned::steal(key ? to_python(member.value) : nullptr);
    if (!value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) return nullptr;
  }
  return dict.release();
}

}  // namespace

PyObject* to_python(const JsonValue& node) {
  switch (node.kind()) {
    case JsonKind::JsonNull: return Py_NewRef(Py_None);
    case JsonKind::JsonBool: return Py_NewRef(node.bool_value() ? Py_True : Py_False);
    case JsonKind::JsonInt: return PyLong_FromLongLong(node.int_value());
    case JsonKind::JsonBigInt: return big_int_object(node.big_int_digits());
    case JsonKind::JsonFloat: return PyFloat_FromDouble(node.float_value());
    case JsonKind::JsonString: return text_object(node.string_value(), node.string_is_ascii());
    case JsonKind::JsonArray: return list_object(node);
    case JsonKind::JsonObject: return dict_object(node);
  }
  Py_RETURN_NONE;
}

}  // namespace tarnwick::json
