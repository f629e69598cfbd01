// The process-wide marker attribute table (an interpreter dict from class to
// a bit set) and the attribute reads it drives.
#include "frontend/annotated/marker_table.hpp"

#include "py/once_cell.hpp"
#include "py/owned.hpp"
#include "py/shared_containers.hpp"

namespace tarnwick::frontend {
namespace {

// The ten attribute bits take bits 0 to 9, indexed by the integer value of MarkerAttribute. The
// two flags below sit at bits 10 and 11, so one uint32_t holds a class's whole entry.
constexpr int kAttributeCount = 10;
constexpr uint32_t kHasGetattr = 1u << kAttributeCount;
constexpr uint32_t kInstanceDict = 1u << (kAttributeCount + 1);

// The order must match the enumerators of MarkerAttribute, because probe, read and
// marker_attribute_name all index this array by the enum's integer value.
constexpr const char* kNames[kAttributeCount] = {
    "pattern", "flags", "ge", "gt", "le", "lt", "min_length", "max_length", "multiple_of", "func",
};

// The table and the interned names, kept for the life of the process.
struct MarkerNames {
  PyObject* table = nullptr;
  PyObject* names[kAttributeCount] = {};
  PyObject* getattr_name = nullptr;
  PyObject* dict_name = nullptr;
};

py::OnceCell<MarkerNames> cell;

// Everything is built in locals and copied into `out` only after every step succeeds. On any
// failure the Owned holders release the partial objects and `out` stays untouched.
bool load(MarkerNames& out) {
  MarkerNames loaded;
  py::Owned table = py::Owned::steal(PyDict_New());
  if (!table) return false;
  py::Owned names[kAttributeCount];
  for (int i = 0; i < kAttributeCount; ++i)
    if (!(names[i] = py::Owned::steal(PyUnicode_InternFromString(kNames[i])))) return false;
  py::Owned getattr_name = py::Owned::steal(PyUnicode_InternFromString("__getattr__"));
  py::Owned dict_name = py::Owned::steal(PyUnicode_InternFromString("__dict__"));
  if (!getattr_name || !dict_name) return false;
  loaded.table = table.release();
  for (int i = 0; i < kAttributeCount; ++i) loaded.names[i] = names[i].release();
  loaded.getattr_name = getattr_name.release();
  loaded.dict_name = dict_name.release();
  out = loaded;
  return true;
}

// Whether `object` has the attribute, any exception counting as absent.
bool has_attribute(PyObject* object, PyObject* name) {
  PyObject* value = nullptr;
  int found = py::get_optional_attr(object, name, &value);
  Py_XDECREF(value);
  if (found < 0) PyErr_Clear();
  return found > 0;
}

// The name and `__getattr__` bits come from the type, so every instance of the class shares them.
// Only the instance-dict bit comes from this particular item.
uint32_t probe(PyObject* item, const MarkerNames& names) {
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(item));
  uint32_t bits = 0;
  for (int i = 0; i < kAttributeCount; ++i)
    if (has_attribute(cls, names.names[i])) bits |= 1u << i;
  if (has_attribute(cls, names.getattr_name)) bits |= kHasGetattr;
  PyObject* dict = nullptr;
  int found = py::get_optional_attr(item, names.dict_name, &dict);
  // A found `__dict__` that is not a real dict cannot be searched by read, so the bit stays clear.
  if (found > 0 && PyDict_Check(dict)) bits |= kInstanceDict;
  Py_XDECREF(dict);
  if (found < 0) PyErr_Clear();
  return bits;
}

}  // namespace

const char* marker_attribute_name(MarkerAttribute attribute) { return kNames[int(attribute)]; }

bool marker_class_of(PyObject* item, MarkerClass& entry) {
  MarkerNames* names = cell.get(load);
  if (!names) return false;
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(item));
  py::Owned known;
  // A negative result means the lookup raised, and that exception is left set for the caller.
  if (py::dict_get_ref(names->table, cls, known) < 0) return false;
  if (known) {
    // The stored int was made from a uint32_t, so converting it back loses no bits.
    entry = MarkerClass(uint32_t(PyLong_AsUnsignedLong(known.get())));
    return true;
  }
  uint32_t bits = probe(item, *names);
  entry = MarkerClass(bits);
  // Once the table holds kMarkerTableCapacity classes, later classes are still probed and answered
  // but not stored. PyDict_SetDefault leaves any entry already present for the class in place.
  if (PyDict_GET_SIZE(names->table) < kMarkerTableCapacity) {
    py::Owned value = py::Owned::steal(PyLong_FromUnsignedLong(bits));
    if (!value || PyDict_SetDefault(names->table, cls, value.get()) == nullptr) return false;
  }
  return true;
}

int MarkerClass::read(PyObject* item, MarkerAttribute attribute, PyObject** value) const {
  const MarkerNames* names = cell.peek();  // filled by marker_class_of before any entry exists
  PyObject* name = names->names[int(attribute)];
  *value = nullptr;
  // A class that has the name, or defines `__getattr__`, is read with an ordinary getattr. For
  // example, bits with only Ge set read "ge" this way, while "lt" falls through to the
  // instance-dict test.
  if (bits_ & ((1u << int(attribute)) | kHasGetattr)) return py::get_optional_attr(item, name, value);
  // With no class attribute, no `__getattr__` and no instance dict, the attribute cannot exist, so
  // 0 is returned without a lookup.
  if (!(bits_ & kInstanceDict)) return 0;
  py::Owned dict = py::Owned::steal(PyObject_GetAttr(item, names->dict_name));
  if (!dict) return -1;
  // The dict bit was set from the first instance met, and this instance's `__dict__` may not be a
  // dict, so it is checked again.
  if (!PyDict_Check(dict.get())) return 0;
  py::Owned found;
  int present = py::dict_get_ref(dict.get(), name, found);
  *value = found.release();
  return present;
}

}  // namespace tarnwick::frontend
