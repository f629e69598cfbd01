// `BuildContext`: the schema under construction while the frontend turns
// specs into nodes — the constants pool with its deduplicating key index, the
// definitions that recursive aliases and imported validators append to, and
// the memo of the known forms read so far.
// Whoever starts a build owns the context and discards it on failure.
#pragma once

#include <vector>

#include "frontend/known_form_memo.hpp"
#include "ir/constant_pool.hpp"
#include "ir/node.hpp"
#include "ir/schema.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::frontend {

class BuildContext {
 public:
  ir::ConstantPool pool;
  std::vector<ir::Node> definitions;
  KnownFormMemo known_forms;

  BuildContext() = default;
  // A context extending the sealed schema of the validator `owner`: its pool
  // layered over the schema's (existing objects keep their indices, and
  // nothing is copied), with a copy of its definitions. The context holds
  // `owner`, so the base stays alive while the context does.
  static BuildContext extending(const ir::Schema& schema, PyObject* owner);

  // Inserts a constant (never fails: a value the key cannot read is keyed by
  // identity) and returns its index.
  ir::PoolIndex insert_constant(PyObject* object);

 private:
  friend ir::Node import_schema(const ir::Schema& schema, PyObject* owner, BuildContext& context);

  // Where the constants of a validator already imported in this build went
  // (empty: every index stays). The owner is held so that its address stays
  // its own for the whole build.
  struct PoolMapping {
    py::Owned owner;
    std::vector<ir::PoolIndex> pool_map;
  };
  const std::vector<ir::PoolIndex>& pool_map_of(const ir::Schema& schema, PyObject* owner);

  std::vector<PoolMapping> mappings_;
};

// The deduplication key of an object (exact None/bool/int64/float/str/bytes
// by value, everything else by identity). Never raises.
ir::PoolKey pool_key_of(PyObject* object);

// Folds the sealed schema of the validator `owner` into the context without
// copying any Python object: its constants are inserted (once per validator
// and build), its definitions appended (shifted; once per import), and its
// root relocated and returned.
ir::Node import_schema(const ir::Schema& schema, PyObject* owner, BuildContext& context);

}  // namespace tarnwick::frontend
