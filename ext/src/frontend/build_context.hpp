// `BuildContext`: the schema under construction while the frontend turns
// specs into nodes — the constants pool with its deduplicating key index and
// the definitions that recursive aliases and imported validators append to.
// Whoever starts a build owns the context and discards it on failure.
#pragma once

#include <vector>

#include "ir/constant_pool.hpp"
#include "ir/node.hpp"
#include "ir/schema.hpp"
#include "py/python.hpp"

namespace tarnwick::frontend {

struct BuildContext {
  ir::ConstantPool pool;
  std::vector<ir::Node> definitions;

  BuildContext() = default;
  // A context extending a sealed schema: a copy of its pool (key index
  // rebuilt, existing objects keep their indices) and of its definitions.
  static BuildContext extending(const ir::Schema& schema);

  // Inserts a constant (never fails: a value the key cannot read is keyed by
  // identity) and returns its index.
  ir::PoolIndex insert_constant(PyObject* object);
};

// The deduplication key of an object (exact None/bool/int64/float/str/bytes
// by value, everything else by identity). Never raises.
ir::PoolKey pool_key_of(PyObject* object);

// Folds a sealed schema into the context without copying any Python object:
// its constants are inserted, its definitions appended (shifted), and its root
// relocated and returned.
ir::Node import_schema(const ir::Schema& schema, BuildContext& context);

}  // namespace tarnwick::frontend
