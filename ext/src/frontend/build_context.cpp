// The build context: constants insertion keyed by value or identity, and the
// import of a sealed schema by relocation, its constants inserted once per
// validator and build.
#include "frontend/build_context.hpp"

#include <cmath>
#include <string>

#include "ir/relocate.hpp"
#include "validator/validator.hpp"

namespace tarnwick::frontend {
namespace {

// Reads the value key of exact scalar types; falls back to identity whenever
// the value cannot be read (an error is cleared, never raised).
ir::PoolKey read_value_key(PyObject* object) {
  if (object == Py_None) return ir::PoolKey::none();
  if (PyBool_Check(object)) return ir::PoolKey::boolean(object == Py_True);
  if (PyLong_CheckExact(object)) {
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow == 0 && !(value == -1 && PyErr_Occurred())) return ir::PoolKey::int64(value);
  } else if (PyFloat_CheckExact(object)) {
    double value = PyFloat_AS_DOUBLE(object);
    if (!std::isnan(value)) return ir::PoolKey::real_number(value);
  } else if (PyUnicode_CheckExact(object)) {
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
    if (utf8) return ir::PoolKey::str(std::string(utf8, size_t(size)));
  } else if (PyBytes_CheckExact(object)) {
    return ir::PoolKey::byte_string(
        std::string(PyBytes_AS_STRING(object), size_t(PyBytes_GET_SIZE(object))));
  }
  PyErr_Clear();
  return ir::PoolKey::of_identity(object);
}

}  // namespace

ir::PoolKey pool_key_of(PyObject* object) { return read_value_key(object); }

BuildContext BuildContext::extending(const ir::Schema& schema, PyObject* owner) {
  BuildContext context;
  context.pool = ir::ConstantPool::layered_over(schema.pool, validator::pool_keys_of(owner));
  context.definitions = schema.definitions;
  context.mappings_.push_back({py::Owned::borrow(owner), {}});
  return context;
}

ir::PoolIndex BuildContext::insert_constant(PyObject* object) {
  return pool.insert(object, pool_key_of(object));
}

const std::vector<ir::PoolIndex>& BuildContext::pool_map_of(const ir::Schema& schema, PyObject* owner) {
  for (const PoolMapping& known : mappings_)
    if (known.owner.get() == owner) return known.pool_map;
  std::vector<ir::PoolIndex> pool_map;
  if (pool.size() == 0) {
    // The first constants: the pool extends the schema's, held by the mapping below.
    pool = ir::ConstantPool::layered_over(schema.pool, validator::pool_keys_of(owner));
  } else {
    pool_map.reserve(schema.pool.size());
    bool moved = false;
    for (ir::Handle object : schema.pool.objects()) {
      pool_map.push_back(insert_constant(object));
      moved |= pool_map.back() != pool_map.size() - 1;
    }
    if (!moved) pool_map.clear();
  }
  mappings_.push_back({py::Owned::borrow(owner), std::move(pool_map)});
  return mappings_.back().pool_map;
}

ir::Node import_schema(const ir::Schema& schema, PyObject* owner, BuildContext& context) {
  const std::vector<ir::PoolIndex>& pool_map = context.pool_map_of(schema, owner);
  // A schema without definitions has no back edge to shift.
  uint64_t offset = schema.definitions.empty() ? 0 : context.definitions.size();
  for (const ir::Node& definition : schema.definitions)
    context.definitions.push_back(ir::relocated(definition, pool_map, offset));
  return ir::relocated(schema.root, pool_map, offset);
}

}  // namespace tarnwick::frontend
