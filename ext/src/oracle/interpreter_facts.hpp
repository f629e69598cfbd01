// Small questions about Python objects that the Oracle's operations share:
// whether a class is nominal, a class's builtin kind, a constant's kind, and
// whether a type keeps the default equality. Each answers without leaving an
// exception set.
#pragma once

#include "py/python.hpp"
#include "relation/oracle.hpp"

namespace tarnwick::oracle {

// Yes when neither instance nor subclass checks are overridden by the
// class's metaclass; Unknown when the lookup raised.
relation::Answer is_nominal(PyObject* cls);

// The first builtin type the class derives from, in the order int, str,
// bytes, float, tuple, frozenset, list, set, dict; Unknown for none.
relation::KindClass builtin_kind(PyObject* cls);

// The kind class of a constant by its exact type (None .. bytes), or Unknown.
relation::KindClass exact_kind(PyObject* object);

// The builtin type of kind classes 1 (bool) to 10 (dict); null otherwise.
PyObject* builtin_type(relation::KindClass kind);

// Whether the type's `__eq__` is object's own; false when the lookup raised.
bool default_equality(PyTypeObject* type);

// Rich comparison read as a truth value: 1, 0, or -1 with no error left set.
int compare_true(PyObject* a, PyObject* b, int op);

}  // namespace tarnwick::oracle
