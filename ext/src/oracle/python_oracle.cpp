// The Oracle's operations over the interpreter. Each one clears whatever
// exception it meets and answers unknown instead.
#include "oracle/python_oracle.hpp"

#include <cmath>

#include "oracle/membership.hpp"
#include "oracle/interpreter_facts.hpp"
#include "py/once_cell.hpp"

namespace tarnwick::oracle {

using relation::ClassDescription;
using relation::ConstantDescription;

namespace {

// Iteration stops at the 513th member with Unknown, before any member has been checked.
inline constexpr Py_ssize_t kMaxEnumMembers = 512;

// Process-wide objects, obtained once and kept for the life of the process.
struct ProcessObjects {
  // Used to test, by isinstance, whether a class is an enumeration.
  PyObject* enum_meta = nullptr;
  PyObject* flag = nullptr;
  PyObject* default_missing = nullptr;  // the function behind Enum._missing_
  // floor and ceil are used only to round the bounds in no_integer_between.
  PyObject* floor = nullptr;
  PyObject* ceil = nullptr;
};
py::OnceCell<ProcessObjects> process_objects_cell;

// The function behind `cls._missing_`; null with an exception set when the
// hook is not a method bound to the class.
py::Owned missing_function(PyObject* cls) {
  // `__func__` unwraps the bound hook, so hooks read from different classes compare by their
  // shared function. A hook with no `__func__`, such as a plain function, fails the lookup.
  py::Owned hook = py::Owned::steal(PyObject_GetAttrString(cls, "_missing_"));
  return hook ? py::Owned::steal(PyObject_GetAttrString(hook.get(), "__func__")) : py::Owned();
}

const ProcessObjects* process_objects() {
  // `out` is written only after every lookup has succeeded, so a partial set is never stored; the
  // released references then stay with the cell.
  const ProcessObjects* objects = process_objects_cell.get([](ProcessObjects& out) {
    py::Owned enum_module = py::Owned::steal(PyImport_ImportModule("enum"));
    py::Owned math_module = py::Owned::steal(PyImport_ImportModule("math"));
    if (!enum_module || !math_module) return false;
    py::Owned meta = py::Owned::steal(PyObject_GetAttrString(enum_module.get(), "EnumMeta"));
    py::Owned flag = py::Owned::steal(PyObject_GetAttrString(enum_module.get(), "Flag"));
    py::Owned base = py::Owned::steal(PyObject_GetAttrString(enum_module.get(), "Enum"));
    py::Owned missing = base ? missing_function(base.get()) : py::Owned();
    py::Owned floor = py::Owned::steal(PyObject_GetAttrString(math_module.get(), "floor"));
    py::Owned ceil = py::Owned::steal(PyObject_GetAttrString(math_module.get(), "ceil"));
    if (!meta || !flag || !missing || !floor || !ceil) return false;
    out = {meta.release(), flag.release(), missing.release(), floor.release(), ceil.release()};
    return true;
  });
  // The import or lookup error is dropped, and each caller turns a null result into its own
  // answer.
  if (!objects) PyErr_Clear();
  return objects;
}

// Whether the enumeration keeps the default `_missing_`, which creates no
// member; any override may return a new pseudo-member on lookup.
bool keeps_default_missing(PyObject* cls, const ProcessObjects& objects) {
  // A hook that cannot be read gives null, which never equals the stored default, so that class
  // does not count as keeping the default.
  py::Owned missing = missing_function(cls);
  if (!missing) PyErr_Clear();
  return missing.get() == objects.default_missing;
}

// The mapping is -1 to Unknown, 0 to No, and any other value to Yes.
Answer truth_answer(int truth) { return truth < 0 ? Answer::Unknown : truth ? Answer::Yes : Answer::No; }

Answer subclass_answer(PyObject* derived, PyObject* base) {
  int result = PyObject_IsSubclass(derived, base);
  if (result < 0) PyErr_Clear();
  return truth_answer(result);
}

// Whether the class may be closed: an enumeration (its instances are its
// members) or a subclass of bool. Unknown counts as closed.
bool may_be_closed(PyObject* cls) {
  // With no process objects, the class counts as closed.
  const ProcessObjects* objects = process_objects();
  if (!objects) return true;
  int is_enum = PyObject_IsInstance(cls, objects->enum_meta);
  if (is_enum < 0) PyErr_Clear();
  // An isinstance error gives -1, which is not 0, so it counts as closed, as does an Unknown
  // subclass test against bool.
  return is_enum != 0 || subclass_answer(cls, reinterpret_cast<PyObject*>(&PyBool_Type)) != Answer::No;
}

// Each comparison that fails or is false falls through to the next. For example, 1 against 2 gives
// Less, and a NaN against any number is false on all three tests, so it gives Unknown.
Order order_of(PyObject* a, PyObject* b) {
  if (compare_true(a, b, Py_EQ) == 1) return Order::Equal;
  if (compare_true(a, b, Py_LT) == 1) return Order::Less;
  if (compare_true(a, b, Py_GT) == 1) return Order::Greater;
  return Order::Unknown;
}

// A constant whose kind is unknown and whose type overrides equality cannot
// be trusted in hashing or comparison.
bool untrusted_equality(PyObject* object) {
  // Any constant outside the exact None, bool, int, float, str and bytes types counts. An int
  // subclass that overrides `__eq__` is untrusted, and so is a tuple, because tuple has its own
  // `__eq__`.
  return exact_kind(object) == KindClass::Unknown && !default_equality(Py_TYPE(object));
}

// f(x) + delta, or null with no error left set.
py::Owned rounded(PyObject* function, PyObject* x, long delta) {
  py::Owned result = py::Owned::steal(PyObject_CallOneArg(function, x));
  // delta is applied through Python addition or subtraction of its absolute value, so results of
  // any integer size work. For example, floor(2.5) with delta 1 gives 3.
  if (result && delta != 0) {
    py::Owned step = py::Owned::steal(PyLong_FromLong(delta < 0 ? -delta : delta));
    result = step ? py::Owned::steal(delta < 0 ? PyNumber_Subtract(result.get(), step.get())
                                               : PyNumber_Add(result.get(), step.get()))
                  : py::Owned();
  }
  // A failure in the call or in the arithmetic, including making `step`, ends with null and no
  // error left set.
  if (!result) PyErr_Clear();
  return result;
}

}  // namespace

PyObject* PythonOracle::nominal_class(ir::PoolIndex index) {
  PyObject* cls = at(index);
  // The class is returned as `at` gives it, or null when is_nominal says No or Unknown.
  return cls && is_nominal(cls) == Answer::Yes ? cls : nullptr;
}

uint32_t PythonOracle::class_id(PyObject* cls) {
  // No interpreter call happens while the map is read or updated, so user
  // code can never re-enter it half-updated.
  auto [entry, inserted] = class_ids_.try_emplace(cls, uint32_t(0));
  if (inserted) {
    // The new entry is already counted, so the first class seen gets id 0. Ids then follow
    // first-seen order and stop growing at UINT32_MAX.
    size_t count = class_ids_.size() - 1;
    entry->second = count > UINT32_MAX ? UINT32_MAX : uint32_t(count);
    // The held reference keeps the keyed class alive, so its address cannot be reused by another
    // class while the map holds it.
    held_classes_.push_back(py::Owned::borrow(cls));
  }
  return entry->second;
}

ConstantDescription PythonOracle::describe_constant(ir::PoolIndex index) {
  ConstantDescription description;
  PyObject* object = at(index);
  if (!object) return description;
  // A class constant is tagged Class only when describe_class succeeds. Otherwise it keeps the
  // default description and does not reach the kind switch below.
  if (PyType_Check(object)) {
    if (auto cls = describe_class(index)) {
      description.tag = ConstantDescription::Tag::Class;
      description.class_description = std::move(*cls);
    }
    return description;
  }
  using Tag = ConstantDescription::Tag;
  switch (exact_kind(object)) {
    case KindClass::None:
      description.tag = Tag::None;
      break;
    case KindClass::Bool:
      description.tag = Tag::Bool;
      description.boolean = object == Py_True;
      break;
    case KindClass::Int: {
      // An int outside the long long range raises an overflow error, which is cleared, and the
      // constant stays untagged. A genuine -1 has no error and is kept.
      long long value = PyLong_AsLongLong(object);
      if (value == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        break;
      }
      description.tag = Tag::Int;
      description.integer = value;
      break;
    }
    case KindClass::Float:
      description.tag = Tag::Float;
      description.real = PyFloat_AS_DOUBLE(object);
      break;
    case KindClass::Str: {
      Py_ssize_t size = 0;
      // Encoding fails for a str that cannot be written as UTF-8, such as one with lone
      // surrogates, and the constant then stays untagged.
      const char* text = PyUnicode_AsUTF8AndSize(object, &size);
      if (!text) {
        PyErr_Clear();
        break;
      }
      description.tag = Tag::Str;
      description.bytes.assign(text, size_t(size));
      break;
    }
    case KindClass::Bytes:
      description.tag = Tag::Bytes;
      // The copy is made by size, so embedded NUL bytes are kept.
      description.bytes.assign(PyBytes_AS_STRING(object), size_t(PyBytes_GET_SIZE(object)));
      break;
    default:
      break;
  }
  return description;
}

std::optional<ClassDescription> PythonOracle::describe_class(ir::PoolIndex index) {
  PyObject* cls = nominal_class(index);
  if (!cls) return std::nullopt;
  py::Owned mro = py::Owned::steal(PyObject_GetAttrString(cls, "__mro__"));
  py::Owned iterator = mro ? py::Owned::steal(PyObject_GetIter(mro.get())) : py::Owned();
  if (!iterator) {
    PyErr_Clear();
    return std::nullopt;
  }
  ClassDescription description;
  // Ids are given in MRO order, and any entry that is not a type rejects the whole class.
  while (py::Owned entry = py::Owned::steal(PyIter_Next(iterator.get()))) {
    if (!PyType_Check(entry.get())) return std::nullopt;
    description.mro.push_back(class_id(entry.get()));
  }
  // A null from PyIter_Next is either the end or an error, and PyErr_Occurred tells them apart.
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  // When `__mro__` starts with the class itself, the loop has already given it this id.
  description.id = class_id(cls);
  description.builtin = builtin_kind(cls);
  // This is true only for the builtin type itself. A subclass of int gets Int but false here, and
  // bool gets Int as well, which is not bool, so it is also false.
  description.builtin_type = description.builtin != KindClass::Unknown && cls == builtin_type(description.builtin);
  description.closed = may_be_closed(cls);
  return description;
}

// The listed members decide the question only for a closed enumeration, one
// with no instance beyond them: it lists some (one without members can be
// subclassed, and a subclass's members are its instances too), it keeps the
// default `_missing_`, and it is not a Flag, whose combinations are members.
// A listed member outside `sup` answers no in any case.
Answer PythonOracle::enum_members_inside(PyObject* cls, const ir::Node& sup) {
  const ProcessObjects* objects = process_objects();
  if (!objects) return Answer::Unknown;
  Answer flag = subclass_answer(cls, objects->flag);
  // A class that may be a Flag, or whose `__eq__` is not object's, stays Unknown without its
  // members being read.
  if (flag != Answer::No || !default_equality(reinterpret_cast<PyTypeObject*>(cls))) return Answer::Unknown;
  // Closedness is read first but only used at the end; the members are checked either way, so a
  // member outside `sup` can still answer No.
  const bool closed = keeps_default_missing(cls, *objects);
  py::Owned iterator = py::Owned::steal(PyObject_GetIter(cls));
  if (!iterator) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  std::vector<py::Owned> members;
  while (py::Owned member = py::Owned::steal(PyIter_Next(iterator.get()))) {
    if (Py_ssize_t(members.size()) == kMaxEnumMembers) return Answer::Unknown;
    members.push_back(std::move(member));
  }
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  for (const py::Owned& member : members) {
    bool accepted = decide_member(sup, member.get(), pool_, definitions_);
    PyErr_Clear();
    if (!accepted) return Answer::No;
  }
  // Even a closed enumeration with no members gives Unknown.
  return closed && !members.empty() ? Answer::Yes : Answer::Unknown;
}

Answer PythonOracle::leaf_relation(const ir::Node& sub, const ir::Node& sup) {
  // The literal's constant is tested directly, so the answer is Yes or No unless the constant is
  // missing.
  if (sub.kind() == ir::NodeKind::Literal) {
    PyObject* constant = at(sub.index());
    if (!constant) return Answer::Unknown;
    bool member = decide_member(sup, constant, pool_, definitions_);
    PyErr_Clear();
    return member ? Answer::Yes : Answer::No;
  }
  // Only Literal and Instance subtypes are decided here; every other kind is Unknown.
  if (sub.kind() != ir::NodeKind::Instance) return Answer::Unknown;
  if (sup.kind() == ir::NodeKind::Instance) {
    PyObject* cls = nominal_class(sub.index());
    PyObject* base = nominal_class(sup.index());
    // Both classes must be nominal before the subclass test is trusted.
    if (!cls || !base) return Answer::Unknown;
    return subclass_answer(cls, base);
  }
  PyObject* cls = at(sub.index());
  const ProcessObjects* objects = process_objects();
  if (!cls || !objects) return Answer::Unknown;
  int is_enum = PyObject_IsInstance(cls, objects->enum_meta);
  if (is_enum < 0) PyErr_Clear();
  // An Instance against any other node is decided only for an enumeration class, through its
  // members. An isinstance error counts as not an enumeration.
  if (is_enum != 1) return Answer::Unknown;
  return enum_members_inside(cls, sup);
}

Order PythonOracle::compare_constants(ir::PoolIndex a, ir::PoolIndex b) {
  PyObject* x = at(a);
  PyObject* y = at(b);
  if (!x || !y) return Order::Unknown;
  return order_of(x, y);
}

Answer PythonOracle::constant_sets_disjoint(std::span<const ir::PoolIndex> a, std::span<const ir::PoolIndex> b) {
  // Every constant must be present and have trusted equality before any of them is hashed.
  for (auto list : {a, b})
    for (ir::PoolIndex index : list)
      if (!at(index) || untrusted_equality(at(index))) return Answer::Unknown;
  // On equal sizes, `a` is the one hashed.
  std::span<const ir::PoolIndex> shorter = a.size() <= b.size() ? a : b;
  std::span<const ir::PoolIndex> longer = a.size() <= b.size() ? b : a;
  // Pairing each value with its type keeps equal values of different types apart. For example, 1,
  // True and 1.0 compare equal, but (int, 1), (bool, True) and (float, 1.0) are distinct set
  // members.
  auto typed_pair = [](PyObject* object) {
    return py::Owned::steal(PyTuple_Pack(2, reinterpret_cast<PyObject*>(Py_TYPE(object)), object));
  };
  py::Owned seen = py::Owned::steal(PySet_New(nullptr));
  if (!seen) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  for (ir::PoolIndex index : shorter) {
    py::Owned pair = typed_pair(at(index));
    if (!pair || PySet_Add(seen.get(), pair.get()) < 0) {
      PyErr_Clear();
      return Answer::Unknown;
    }
  }
  for (ir::PoolIndex index : longer) {
    py::Owned pair = typed_pair(at(index));
    int found = pair ? PySet_Contains(seen.get(), pair.get()) : -1;
    if (found < 0) {
      PyErr_Clear();
      return Answer::Unknown;
    }
    // The first pair found in both sets answers No. Yes needs every pair of `longer` to be absent,
    // and it is also the answer when either span is empty.
    if (found) return Answer::No;
  }
  return Answer::Yes;
}

Answer PythonOracle::no_integer_between(ir::PoolIndex low, bool low_strict, ir::PoolIndex high, bool high_strict) {
  PyObject* lo = at(low);
  PyObject* hi = at(high);
  const ProcessObjects* objects = process_objects();
  if (!lo || !hi || !objects) return Answer::Unknown;
  // The bounds are rounded to the least and greatest integers allowed. For example, low 2.5 not
  // strict and high 2.9 not strict give 3 and 2; low 2 strict and high 3 strict also give 3 and 2.
  py::Owned least = low_strict ? rounded(objects->floor, lo, 1) : rounded(objects->ceil, lo, 0);
  py::Owned greatest = high_strict ? rounded(objects->ceil, hi, -1) : rounded(objects->floor, hi, 0);
  if (!least || !greatest) return Answer::Unknown;
  // Least above greatest means no integer fits. Equal or Less means at least one does.
  switch (order_of(least.get(), greatest.get())) {
    case Order::Greater:
      return Answer::Yes;
    case Order::Unknown:
      return Answer::Unknown;
    default:
      return Answer::No;
  }
}

Answer PythonOracle::multiple_implies(ir::PoolIndex multiple, ir::PoolIndex divisor) {
  PyObject* w = at(multiple);
  PyObject* v = at(divisor);
  if (!w || !v) return Answer::Unknown;
  // `__mod__` is called as a method, so there is no fallback to the divisor's `__rmod__`, and a
  // NotImplemented result comes back as a value. For example, 6 with 3 gives remainder 0 and Yes,
  // while 6 with 4 gives 2 and No.
  py::Owned remainder = py::Owned::steal(PyObject_CallMethod(w, "__mod__", "(O)", v));
  if (!remainder) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  if (remainder.get() == Py_NotImplemented) return Answer::Unknown;
  py::Owned zero = py::Owned::steal(PyLong_FromLong(0));
  if (!zero) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  // An error in the comparison gives Unknown.
  return truth_answer(compare_true(remainder.get(), zero.get(), Py_EQ));
}

// A predicate speaks for itself through `_tarnwick_implies(other)`, which the
// checks the JSON Schema reader builds define: True only where it proved that
// every value it passes, `other` passes. Anything else (no such method, another
// answer, an exception, dropped) is unknown.
Answer PythonOracle::predicate_implies(ir::PoolIndex held, ir::PoolIndex wanted) {
  PyObject* h = at(held);
  PyObject* w = at(wanted);
  if (!h || !w) return Answer::Unknown;
  py::Owned method = py::Owned::steal(PyObject_GetAttrString(h, "_tarnwick_implies"));
  if (!method) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  py::Owned answer = py::Owned::steal(PyObject_CallOneArg(method.get(), w));
  if (!answer) {
    PyErr_Clear();
    return Answer::Unknown;
  }
  // The test is identity with True, so a truthy non-bool result such as 1 still gives Unknown.
  return answer.get() == Py_True ? Answer::Yes : Answer::Unknown;
}

Answer PythonOracle::class_inhabited(const ir::Node& node) {
  if (node.kind() != ir::NodeKind::Instance || !at(node.index())) return Answer::Unknown;
  // The answer is is_nominal's own, so a non-type constant, or a class whose metaclass overrides
  // either check, gives No.
  return is_nominal(at(node.index()));
}

// A missing constant reaches exact_kind as null and gives Unknown.
KindClass PythonOracle::constant_kind(ir::PoolIndex index) { return exact_kind(at(index)); }

Answer PythonOracle::overlap(ir::PoolIndex index, KindClass kind, bool closed) {
  PyObject* cls = nominal_class(index);
  if (!cls) return Answer::Unknown;
  KindClass builtin = builtin_kind(cls);
  // A class deriving from no listed builtin counts as no overlap only in the closed form.
  if (builtin == KindClass::Unknown) return closed ? Answer::No : Answer::Unknown;
  // The kind Bool against a class deriving from int gives Yes. For example, the kind Int against a
  // str subclass gives No.
  return builtin == kind || (kind == KindClass::Bool && builtin == KindClass::Int) ? Answer::Yes : Answer::No;
}

Answer PythonOracle::class_kind_overlap(ir::PoolIndex cls, KindClass kind) { return overlap(cls, kind, false); }

Answer PythonOracle::class_kind_overlap_closed(ir::PoolIndex cls, KindClass kind) { return overlap(cls, kind, true); }

Answer PythonOracle::kind_subclass_of(KindClass kind, ir::PoolIndex index) {
  PyObject* cls = nominal_class(index);
  PyObject* type = builtin_type(kind);
  if (!cls || !type) return Answer::Unknown;
  // The test asks whether the builtin type derives from the class. For example, Bool against int
  // gives Yes, and a kind with no builtin type gives Unknown.
  return subclass_answer(type, cls);
}

Answer PythonOracle::constants_differ(ir::PoolIndex a, ir::PoolIndex b) {
  PyObject* x = at(a);
  PyObject* y = at(b);
  if (!x || !y) return Answer::Unknown;
  // Different exact types are counted as different even when the values compare equal, as 1 and
  // 1.0 do.
  if (Py_TYPE(x) != Py_TYPE(y)) return Answer::Yes;
  // With the same type, equality is trusted only for the exact builtin constant types or a type
  // that keeps object's `__eq__`.
  if (untrusted_equality(x)) return Answer::Unknown;
  int equal = compare_true(x, y, Py_EQ);
  return equal < 0 ? Answer::Unknown : equal ? Answer::No : Answer::Yes;
}

}  // namespace tarnwick::oracle
