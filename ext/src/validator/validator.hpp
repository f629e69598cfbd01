// The `Validator` type: a frozen object owning one sealed schema. Every path
// that creates a validator goes through `create_validator` (from a ready
// schema) or `seal_into_validator` (from a freshly built term).
#pragma once

#include <atomic>

#include "check/walk/precompute.hpp"
#include "frontend/build_context.hpp"
#include "ir/schema.hpp"
#include "py/once_cell.hpp"
#include "py/python.hpp"

namespace tarnwick::validator {

// What the interpreter reads of a validator: the object header and the list
// of weak references, whose offset the type publishes. It is standard
// layout, so `offsetof` is defined on it, and it is the first member of the
// object, so its offsets are the object's.
struct ValidatorHeader {
  PyObject_HEAD
  PyObject* weak_references;
};

struct ValidatorObject {
  ValidatorHeader header;
  ir::Schema schema;
  // Filled on the first membership check, then read-only.
  py::OnceCell<check::Precompute> precompute;
  // The keys of the pool's objects, built when the schema is first extended
  // (a relation query, `|`, an import into a new schema), then read-only.
  std::atomic<const ir::PoolKeys*> pool_keys;
  // Words the errors of non-members (error_explainer.hpp); null for most
  // validators. Set once, before the validator is returned to any caller.
  PyObject* explainer;
};

// The type object, created once per process; null with an error set on failure.
PyTypeObject* validator_type();

inline bool is_validator(PyObject* object) {
  PyTypeObject* type = validator_type();
  return type && PyObject_TypeCheck(object, type);
}
inline const ir::Schema& schema_of(PyObject* validator) {
  return reinterpret_cast<ValidatorObject*>(validator)->schema;
}

// The validator's precompute, filled on first use (a waiting thread detaches
// from the interpreter); null with an error set if filling failed.
const check::Precompute* precompute_of(PyObject* validator);

// The keys of the validator's pool, built on first use (may throw
// std::bad_alloc; never raises a Python error).
const ir::PoolKeys& pool_keys_of(PyObject* validator);

// A new validator holding `schema` (no frontend, no sealing).
PyObject* create_validator(ir::Schema schema);

// Seals the context's pool and definitions with `root` and creates the
// validator; a size bound or an unresolved placeholder raises ValueError.
PyObject* seal_into_validator(frontend::BuildContext&& context, ir::Node root);

}  // namespace tarnwick::validator
