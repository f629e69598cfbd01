// Converting native JSON nodes to Python objects. The recursion follows the
// document, whose nesting the scanner bounds at 200. Object keys go through a
// KeyCache for the one conversion, so the keys a document repeats are made
// once, as the Python builder makes them.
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

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

PyObject* big_int_object(std::string_view digits) {
  const std::string terminated(digits);
  return PyLong_FromString(terminated.c_str(), nullptr, 10);
}

PyObject* new_dict(std::size_t count) {
#if PY_VERSION_HEX < 0x030E0000
  return _PyDict_NewPresized(static_cast<Py_ssize_t>(count));
#else
  (void)count;
  return PyDict_New();
#endif
}

class Converter {
 public:
  PyObject* convert(const JsonValue& node) {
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
    py::Owned dict = py::Owned::steal(new_dict(members.size()));
    if (!dict) return nullptr;
    for (const JsonMember& member : members) {
      py::Owned key = py::Owned::steal(key_object(member.key));
      py::Owned value = py::Owned::steal(key ? convert(member.value) : nullptr);
      if (!value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) return nullptr;
    }
    return dict.release();
  }

  KeyCache keys_;
};

}  // namespace

PyObject* to_python(const JsonValue& node) {
  Converter converter;
  return converter.convert(node);
}

}  // namespace tarnwick::json
