// Reading one metadata item in the fixed order: class, pattern, bounds,
// lengths, divisor, predicate, then group / unchecked marker / ignored.
#include "frontend/annotated/metadata.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "frontend/annotated/marker_table.hpp"
#include "frontend/annotated/number_check.hpp"
#include "frontend/pattern.hpp"
#include "frontend/refusal.hpp"
#include "py/owned.hpp"

namespace tarnwick::frontend {
namespace {

using ir::Constraint;
using ir::ConstraintKind;

// read_metadata starts at depth 0 and each group adds one, so groups at depths 0 through 7 are
// read and read_group refuses depth 8.
constexpr int kMaxGroupDepth = 7;  // a group deeper than this is refused

// The attribute as a new reference, or null: absent and None both read as
// null with no error; `failed` tells an error apart.
py::Owned present(PyObject* item, const MarkerClass& entry, MarkerAttribute attribute, bool& failed) {
  // A None attribute counts as absent, so a marker with ge=None adds no bound.
  PyObject* value = nullptr;
  int found = entry.read(item, attribute, &value);
  failed = found < 0;
  py::Owned owned = py::Owned::steal(value);
  if (found <= 0 || owned.get() == Py_None) return py::Owned();
  return owned;
}

// The value as a float for the NaN test: true when it is NaN. A value that
// does not convert is not NaN (the error is discarded).
bool is_nan(PyObject* value) {
  // An exact float is read directly. Any other value goes through the float conversion, so an int
  // too large for a double raises; that error is cleared and the value is treated as not NaN.
  double number = PyFloat_CheckExact(value) ? PyFloat_AS_DOUBLE(value) : PyFloat_AsDouble(value);
  if (number == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  return std::isnan(number);
}

// The constraint's payload is the pool index, not the object, so two bounds the pool keys alike
// get the same index and later compare equal.
Constraint pooled(ConstraintKind kind, PyObject* value, BuildContext& context) {
  return Constraint{kind, context.insert_constant(value), {}};
}

bool read_bounds(PyObject* item, const MarkerClass& entry, std::vector<Constraint>& out,
                 BuildContext& context) {
  // The bounds are read in this fixed order, and the first failing read stops the loop. A marker
  // carrying both ge and lt adds two constraints.
  static constexpr std::pair<MarkerAttribute, ConstraintKind> kBounds[] = {
      {MarkerAttribute::Ge, ConstraintKind::Ge},
      {MarkerAttribute::Gt, ConstraintKind::Gt},
      {MarkerAttribute::Le, ConstraintKind::Le},
      {MarkerAttribute::Lt, ConstraintKind::Lt},
  };
  for (const auto& [attribute, kind] : kBounds) {
    bool failed = false;
    py::Owned bound = present(item, entry, attribute, failed);
    if (failed) return false;
    if (!bound) continue;
    // NaN is refused here because a NaN bound would make the constraint admit nothing.
    if (is_nan(bound.get())) {
      std::string message = marker_attribute_name(attribute);
      message +=
          " cannot be nan: every comparison with nan is false, so the bound admits no value at "
          "all. Write the bound you mean, or `nothing` for the empty set";
      raise_message(PyExc_ValueError, message);
      return false;
    }
    out.push_back(pooled(kind, bound.get(), context));
  }
  return true;
}

// `operator.index(value)` as a 64-bit length; false with the length refusal
// (or a non-TypeError exception from the conversion) set.
bool length_of(PyObject* value, MarkerAttribute attribute, uint64_t& length) {
  // PyNumber_Index accepts ints and objects with `__index__` but raises TypeError for a float. A
  // negative int makes the unsigned conversion raise OverflowError. For example, min_length=2.0
  // and min_length=-1 both end in the length refusal below.
  py::Owned index = py::Owned::steal(PyNumber_Index(value));
  if (index) {
    length = PyLong_AsUnsignedLongLong(index.get());
    if (!(length == uint64_t(-1) && PyErr_Occurred())) return true;
  }
  // Any other exception, such as one raised inside a user `__index__`, is passed on unchanged
  // instead of being turned into the refusal.
  if (!PyErr_ExceptionMatches(PyExc_TypeError) && !PyErr_ExceptionMatches(PyExc_OverflowError) &&
      !PyErr_ExceptionMatches(PyExc_ValueError))
    return false;
  PyErr_Clear();
  std::string before = marker_attribute_name(attribute);
  before += " must be a length a value can have, and ";
  raise_quoting(PyExc_ValueError, before, value, " is not");
  return false;
}

bool read_lengths(PyObject* item, const MarkerClass& entry, std::vector<Constraint>& out) {
  static constexpr std::pair<MarkerAttribute, ConstraintKind> kLengths[] = {
      {MarkerAttribute::MinLength, ConstraintKind::MinLen},
      {MarkerAttribute::MaxLength, ConstraintKind::MaxLen},
  };
  for (const auto& [attribute, kind] : kLengths) {
    bool failed = false;
    py::Owned value = present(item, entry, attribute, failed);
    if (failed) return false;
    if (!value) continue;
    uint64_t length = 0;
    if (!length_of(value.get(), attribute, length)) return false;
    // A length is stored as the number itself, not pooled, so equal lengths compare equal by
    // value.
    out.push_back(Constraint{kind, length, {}});
  }
  return true;
}

// `value == 0`, an exception in the comparison counting as false.
bool equals_zero(PyObject* value) {
  py::Owned zero = py::Owned::steal(PyLong_FromLong(0));
  // Comparing against int 0 by equality lets 0, 0.0, False and any numeric zero that compares
  // equal to it all match. If creating the zero object fails, the result counts as false.
  int equal = zero ? PyObject_RichCompareBool(value, zero.get(), Py_EQ) : -1;
  if (equal < 0) PyErr_Clear();
  return equal > 0;
}

bool read_divisor(PyObject* item, const MarkerClass& entry, std::vector<Constraint>& out,
                  BuildContext& context) {
  bool failed = false;
  py::Owned divisor = present(item, entry, MarkerAttribute::MultipleOf, failed);
  if (failed) return false;
  if (!divisor) return true;
  if (is_nan(divisor.get())) {
    raise_message(PyExc_ValueError,
                  "MultipleOf(nan) is not a valid constraint: no value is a multiple of nan, "
                  "because every comparison with nan is false. Write the step you mean");
    return false;
  }
  // NaN is tested first because NaN == 0 is false. Zero is tested before is_number so
  // MultipleOf(0) gets its own message instead of the generic one.
  if (equals_zero(divisor.get())) {
    raise_message(PyExc_ValueError,
                  "MultipleOf(0) is not a valid constraint: no value is a multiple of zero. Use a "
                  "nonzero divisor.");
    return false;
  }
  // An error from the isinstance test is cleared, and the divisor is then refused as not a number.
  int number = is_number(divisor.get());
  if (number < 0) PyErr_Clear();
  if (number <= 0) {
    raise_quoting(PyExc_ValueError, "MultipleOf(", divisor.get(),
                  ") is not a valid constraint: a multiple is `value % n == 0`, and the remainder "
                  "of a value that is not a number equals no zero, so no value would belong. "
                  "Write the step as a number");
    return false;
  }
  out.push_back(pooled(ConstraintKind::MultipleOf, divisor.get(), context));
  return true;
}

// The item itself, or its callable `func`, as a predicate: 1 when one was
// added, 0 when neither is callable, -1 with an exception set.
int read_predicate(PyObject* item, const MarkerClass& entry, std::vector<Constraint>& out,
                   BuildContext& context) {
  // A callable item wins even if it also has a func attribute. A plain lambda in the metadata, for
  // example, becomes the predicate itself.
  if (PyCallable_Check(item)) {
    out.push_back(pooled(ConstraintKind::Predicate, item, context));
    return 1;
  }
  bool failed = false;
  py::Owned function = present(item, entry, MarkerAttribute::Func, failed);
  if (failed) return -1;
  // A func that is missing or not callable adds nothing, so the item falls through to the group
  // and unchecked-marker tests.
  if (!function || !PyCallable_Check(function.get())) return 0;
  out.push_back(pooled(ConstraintKind::Predicate, function.get(), context));
  return 1;
}

// `getattr(item, name, False)` as a truth value, errors counting as false.
bool truthy_attribute(PyObject* object, const char* name) {
  PyObject* value = nullptr;
  int found = py::get_optional_attr_string(object, name, &value);
  // PyObject_IsTrue can raise too; that error is cleared like a failed lookup, and the result
  // counts as false.
  int truth = found > 0 ? PyObject_IsTrue(value) : found;
  Py_XDECREF(value);
  if (truth < 0) PyErr_Clear();
  return truth > 0;
}

// `getattr(cls, name) == text`, errors counting as false.
bool attribute_equals(PyObject* cls, const char* name, const char* text) {
  py::Owned value = py::Owned::steal(PyObject_GetAttrString(cls, name));
  if (!value) {
    PyErr_Clear();
    return false;
  }
  return PyUnicode_Check(value.get()) && PyUnicode_CompareWithASCIIString(value.get(), text) == 0;
}

bool is_unchecked_marker(PyObject* item) {
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(item));
  // Markers of that package are recognised by their class's `__module__`. DocInfo is exempt and
  // ignored like a description string.
  return attribute_equals(cls, "__module__", "annotated_types") &&
         !attribute_equals(cls, "__name__", "DocInfo");
}

bool read_group(PyObject* group, std::vector<Constraint>& constraints, BuildContext& context, int depth) {
  if (depth > kMaxGroupDepth) {
    raise_quoting(PyExc_ValueError, {}, group,
                  " groups markers nested too deeply: a marker stands for the constraints it "
                  "yields, and following this one does not bottom out");
    return false;
  }
  // Any iterable can be a group, and an error creating the iterator is passed on.
  py::Owned members = py::Owned::steal(PyObject_GetIter(group));
  if (!members) return false;
  while (py::Owned member = py::Owned::steal(PyIter_Next(members.get()))) {
    if (!read_metadata(member.get(), constraints, context, depth + 1)) return false;
  }
  // PyIter_Next returns null both when the members run out and on error, so the pending exception
  // tells the two apart.
  return !PyErr_Occurred();
}

}  // namespace

bool read_metadata(PyObject* item, std::vector<Constraint>& constraints, BuildContext& context,
                   int depth) {
  // A class in the metadata adds nothing and returns before probing, so classes never enter the
  // marker table.
  if (PyType_Check(item)) return true;
  MarkerClass entry;
  if (!marker_class_of(item, entry)) return false;
  PyObject* pattern = nullptr;
  // Only the presence of pattern matters here. Its presence sends the item to
  // admit_pattern_marker, and none of the item's other attributes are read.
  int has_pattern = entry.read(item, MarkerAttribute::Pattern, &pattern);
  Py_XDECREF(pattern);
  if (has_pattern < 0) return false;
  if (has_pattern) {
    std::optional<Constraint> regex = admit_pattern_marker(item, entry);
    if (!regex) return false;
    constraints.push_back(std::move(*regex));
    return true;
  }

  // The size recorded here lets the check below tell whether any bound, length or divisor was
  // added.
  size_t before = constraints.size();
  if (!read_bounds(item, entry, constraints, context) || !read_lengths(item, entry, constraints) ||
      !read_divisor(item, entry, constraints, context))
    return false;
  int predicate = read_predicate(item, entry, constraints, context);
  if (predicate < 0) return false;
  // An item that added any constraint is never treated as a group or as an unchecked marker.
  if (predicate || constraints.size() != before) return true;

  if (truthy_attribute(item, "__is_annotated_types_grouped_metadata__"))
    return read_group(item, constraints, context, depth);
  if (is_unchecked_marker(item)) {
    refuse_quoting(item,
                   " is a constraint this frontend does not check; a schema carrying it would "
                   "admit the values it excludes, so it is refused rather than ignored");
    return false;
  }
  // Anything else, such as a description string or another library's object, is ignored and adds
  // no constraint.
  return true;
}

}  // namespace tarnwick::frontend
