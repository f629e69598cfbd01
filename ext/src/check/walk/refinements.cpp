// The nine constraint tests.
#include "check/walk/refinements.hpp"

#include "check/walk/schema_texts.hpp"
#include "errors/codes.hpp"
#include "errors/exception_text.hpp"
#include "errors/expected.hpp"
#include "errors/fatal.hpp"
#include "errors/printable.hpp"
#include "errors/text.hpp"
#include "errors/value_text.hpp"

namespace tarnwick::check {
namespace {

using ir::Constraint;
using ir::ConstraintKind;
namespace codes = errors::codes;
namespace expected = errors::expected;

// The truth of a comparison's result; false (folded) when either step raises.
bool truth_of(WalkContext& context, PyObject* result) {
  // A null result means the comparison itself raised, so the exception is handed to the context to
  // fold and the test counts as failed.
  if (!result) {
    context.fold_exception();
    return false;
  }
  // Ownership is taken before any early return, so the result's reference is released on every
  // path below, including the True and False shortcuts.
  py::Owned owned = py::Owned::steal(result);
  // The True and False singletons are answered by identity, which spares a call into the
  // interpreter for the usual results of comparing builtins. Any other result may run a user
  // `__bool__` through PyObject_IsTrue, and that call can raise.
  if (result == Py_True) return true;
  if (result == Py_False) return false;
  int truth = PyObject_IsTrue(result);
  if (truth < 0) {
    context.fold_exception();
    return false;
  }
  return truth == 1;
}

// The stored length of a builtin container or of a subclass of one (read
// from the storage, so an overridden `__len__` is not run); otherwise
// `len(object)`. -1 when `len` raised (folded).
Py_ssize_t length_of(WalkContext& context, PyObject* object) {
  // Each of these checks also accepts subclasses, so the size is read from the storage and an
  // overridden `__len__` never runs. PyAnySet_Check covers both set and frozenset.
  if (PyUnicode_Check(object)) return PyUnicode_GET_LENGTH(object);
  if (PyList_Check(object)) return PyList_GET_SIZE(object);
  if (PyTuple_Check(object)) return PyTuple_GET_SIZE(object);
  if (PyDict_Check(object)) return PyDict_GET_SIZE(object);
  if (PyBytes_Check(object)) return PyBytes_GET_SIZE(object);
  if (PyAnySet_Check(object)) return PySet_GET_SIZE(object);
  // Any other object falls back to `len()`, which may run user code and raise. The -1 is then
  // passed on so that length_holds treats the value as failing.
  Py_ssize_t length = PyObject_Length(object);
  if (length < 0) context.fold_exception();
  return length;
}

struct BoundTest {
  int op;
  errors::expected::Bound bound;
};

// Only the four bound kinds reach this switch from constraint_holds, so the default case stands
// for Lt.
BoundTest bound_test(ConstraintKind kind) {
  switch (kind) {
    case ConstraintKind::Ge: return {Py_GE, expected::Bound::Ge};
    case ConstraintKind::Gt: return {Py_GT, expected::Bound::Gt};
    case ConstraintKind::Le: return {Py_LE, expected::Bound::Le};
    default: return {Py_LT, expected::Bound::Lt};
  }
}

// The value text is rendered before the violation is recorded. A fatal exception met while
// rendering is left in pending_error for note_pending to act on.
void record(WalkContext& context, const char* code, std::string expected_text, PyObject* object) {
  std::string value = errors::value_text(object, context.pending_error);
  context.note_pending();
  context.record(code, std::move(expected_text), std::move(value));
}

bool bound_holds(WalkContext& context, const Constraint& constraint, PyObject* object) {
  // A null pooled bound fails the test without any comparison, and the expectation then shows the
  // unrepresentable text. For example, Ge with a bound of 3 on the value 2 makes `2 >= 3` False,
  // so the Ge code is recorded with the bound's text.
  PyObject* bound = context.pool.at(constraint.value);
  BoundTest test = bound_test(constraint.kind);
  if (bound && truth_of(context, PyObject_RichCompare(object, bound, test.op))) return true;
  // Only collecting modes render expectation and value texts, so a deciding walk builds no strings
  // here.
  if (context.recording())
    record(context, expected::bound_code(test.bound),
           expected::bound(test.bound, bound ? constant_text(context, bound) : std::string(errors::kUnrepresentable)),
           object);
  return false;
}

bool length_holds(WalkContext& context, const Constraint& constraint, PyObject* object) {
  Py_ssize_t length = length_of(context, object);
  bool minimum = constraint.kind == ConstraintKind::MinLen;
  // The cast follows the non-negative check, so a -1 from a failed `len` never wraps into a huge
  // length. For example, MinLen 3 on "ab" gives 2 >= 3, which is false, so kTooShort is recorded.
  if (length >= 0 && (minimum ? uint64_t(length) >= constraint.value : uint64_t(length) <= constraint.value))
    return true;
  if (context.recording()) {
    if (minimum) record(context, codes::kTooShort, expected::min_length(constraint.value), object);
    else record(context, codes::kTooLong, expected::max_length(constraint.value), object);
  }
  return false;
}

bool multiple_holds(WalkContext& context, const Constraint& constraint, PyObject* object) {
  PyObject* divisor = context.pool.at(constraint.value);
  bool holds = false;
  if (divisor) {
    // The test is `object % divisor == 0` with Python's own operators, so each numeric type
    // follows its own remainder rules. For example, 7.5 % 2.5 is 0.0, which equals 0, so 7.5
    // passes. If either allocation fails, the pending exception is folded.
    py::Owned remainder = py::Owned::steal(PyNumber_Remainder(object, divisor));
    py::Owned zero = py::Owned::steal(PyLong_FromLong(0));
    if (!remainder || !zero) context.fold_exception();
    else holds = truth_of(context, PyObject_RichCompare(remainder.get(), zero.get(), Py_EQ));
  }
  if (!holds && context.recording())
    record(context, codes::kMultipleOf,
           expected::multiple_of(divisor ? constant_text(context, divisor) : std::string(errors::kUnrepresentable)),
           object);
  return holds;
}

// An ordinary exception from the predicate (or from the truth of its result)
// is "predicate_error" with the exception's text; a fatal one aborts.
bool predicate_holds(WalkContext& context, const Constraint& constraint, PyObject* object) {
  PyObject* predicate = context.pool.at(constraint.value);
  if (!predicate) return false;
  // truth is -1 both when the call raised and when its result's truth raised, so both cases reach
  // the exception handling below.
  py::Owned result = py::Owned::steal(PyObject_CallOneArg(predicate, object));
  int truth = result ? PyObject_IsTrue(result.get()) : -1;
  if (truth == 1) return true;
  if (truth == 0) {
    if (context.recording()) record(context, codes::kPredicateFailed, std::string(expected::kPassingPredicate), object);
    return false;
  }
  py::Owned exception = errors::take_exception();
  // When no exception can be taken, or the one taken is fatal, the walk aborts. Any earlier
  // pending error is kept rather than replaced.
  if (!exception || errors::is_fatal(exception.get())) {
    if (exception && !context.pending_error) context.pending_error = std::move(exception);
    context.abort = true;
    return false;
  }
  if (context.recording()) {
    std::string text = errors::exception_text(exception.get(), context.pending_error);
    context.note_pending();
    record(context, codes::kPredicateError, expected::predicate_error(text), object);
  }
  return false;
}

bool pattern_holds(WalkContext& context, const Constraint& constraint, PyObject* object) {
  bool holds = false;
  if (PyUnicode_Check(object)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(object, &size);
    if (!text) {
      PyErr_Clear();  // a lone surrogate: no UTF-8 text to match
    } else {
      // The pattern compiled by the precompute is used when one exists. Without one, the pattern
      // is compiled for this call alone and freed when on_the_spot goes out of scope. A failed
      // compile counts as no match.
      const CompiledPattern* compiled = context.precompute ? context.precompute->pattern(constraint) : nullptr;
      std::shared_ptr<const CompiledPattern> on_the_spot;
      if (!compiled) {
        on_the_spot = compile_pattern(ir::view(constraint.pattern));
        compiled = on_the_spot.get();
      }
      int matched = compiled ? pattern_matches(*compiled, std::string_view(text, size_t(size))) : 0;
      if (matched < 0) {  // MemoryError: a fatal signal, which ends the walk
        context.fold_exception();
        return false;
      }
      holds = matched == 1;
    }
  }
  if (!holds && context.recording())
    record(context, codes::kStringPatternMismatch, expected::pattern(ir::view(constraint.pattern), errors::is_printable),
           object);
  return holds;
}

// The return after the switch is reached only for a value outside the listed enumerators.
bool constraint_holds(WalkContext& context, const Constraint& constraint, PyObject* object) {
  switch (constraint.kind) {
    case ConstraintKind::Ge:
    case ConstraintKind::Gt:
    case ConstraintKind::Le:
    case ConstraintKind::Lt:
      return bound_holds(context, constraint, object);
    case ConstraintKind::MinLen:
    case ConstraintKind::MaxLen:
      return length_holds(context, constraint, object);
    case ConstraintKind::MultipleOf:
      return multiple_holds(context, constraint, object);
    case ConstraintKind::Predicate:
      return predicate_holds(context, constraint, object);
    case ConstraintKind::Regex:
      return pattern_holds(context, constraint, object);
  }
  return false;
}

}  // namespace

// The abort flag is checked before each constraint, so a fatal exception stops further evaluation.
// For example, [Ge 0, MultipleOf 2] on -3 records both failures while collecting, but a deciding
// walk stops after Ge.
bool constraints_hold(WalkContext& context, std::span<const Constraint> constraints, PyObject* object) {
  bool all = true;
  for (const Constraint& constraint : constraints) {
    if (context.abort) return false;
    if (constraint_holds(context, constraint, object)) continue;
    all = false;
    if (context.stops_at_first_failure()) break;
  }
  return all;
}

}  // namespace tarnwick::check
