// The Validator type: construction from a spec, equality, hashing, repr, the
// `|` operator, copying, and the refusal to pickle. The object is frozen: its
// schema is moved in at creation and never changes.
#include "validator/validator.hpp"

#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "frontend/build_node.hpp"
#include "ir/constructors.hpp"
#include "ir/seal.hpp"
#include "py/no_exceptions.hpp"
#include "py/once_cell.hpp"
#include "py/owned.hpp"
#include "render/render.hpp"
#include "validator/checking.hpp"
#include "validator/counterexamples.hpp"
#include "validator/error_explainer.hpp"
#include "validator/json_checking.hpp"
#include "validator/introspection.hpp"
#include "validator/json_schema_method.hpp"
#include "validator/relations.hpp"
#include "validator/rewriting.hpp"
#include "validator/schema_equality.hpp"

namespace tarnwick::validator {
namespace {

ValidatorObject* as_validator(PyObject* self) { return reinterpret_cast<ValidatorObject*>(self); }

// The empty keyword name makes the single argument positional-only. The spec is built into a fresh
// context and then sealed; a null root means `build_node` failed and the error is passed through.
PyObject* validator_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  static const char* keywords[] = {"", nullptr};  // one positional-only argument
  PyObject* spec = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:Validator", const_cast<char**>(keywords), &spec))
    return nullptr;
  return py::no_exceptions(
      [&]() -> PyObject* {
        frontend::BuildContext context;
        std::optional<ir::Node> root = frontend::build_node(spec, context);
        if (!root) return nullptr;
        return seal_into_validator(std::move(context), std::move(*root));
      },
      static_cast<PyObject*>(nullptr));
}

// GC tracking stops before any field is torn down, so the collector never traverses a
// half-destroyed object. The fields were constructed with placement new in `create_validator`, so
// they are destroyed explicitly here.
void validator_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  PyObject_GC_UnTrack(self);
  if (as_validator(self)->header.weak_references) PyObject_ClearWeakRefs(self);
  // Deletes the keys that `pool_keys_of` published and released to the cell, if any.
  delete as_validator(self)->pool_keys.load(std::memory_order_acquire);
  Py_CLEAR(as_validator(self)->explainer);
  as_validator(self)->precompute.~OnceCell();
  as_validator(self)->schema.~Schema();
  type->tp_free(self);
  // Instances of a heap type hold a reference to their type, which is dropped after the memory is
  // freed.
  Py_DECREF(type);
}

// Visits the heap type, every pooled object and the explainer. It visits the precompute tables
// only if `peek` shows they were already filled.
int validator_traverse(PyObject* self, visitproc visit, void* arg) {
  Py_VISIT(Py_TYPE(self));
  for (ir::Handle object : as_validator(self)->schema.pool.objects()) Py_VISIT(object);
  Py_VISIT(as_validator(self)->explainer);
  if (const check::Precompute* precompute = as_validator(self)->precompute.peek())
    return precompute->traverse(visit, arg);
  return 0;
}

PyObject* validator_repr(PyObject* self) {
  return py::no_exceptions(
      [&] {
        std::string text = render::render_schema(as_validator(self)->schema);
        return PyUnicode_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
      },
      static_cast<PyObject*>(nullptr));
}

// If the body fails, -1 is returned, the error value for `tp_hash`.
Py_hash_t validator_hash(PyObject* self) {
  return py::no_exceptions([&] { return schema_hash(as_validator(self)->schema); }, Py_hash_t(-1));
}

PyObject* validator_richcompare(PyObject* self, PyObject* other, int op) {
  switch (op) {
    case Py_EQ:
      // A non-validator gets NotImplemented, so Python tries the other operand and then falls back
      // to identity.
      if (!is_validator(other)) Py_RETURN_NOTIMPLEMENTED;
      return py::no_exceptions(
          [&] { return PyBool_FromLong(schemas_equal(schema_of(self), schema_of(other))); },
          static_cast<PyObject*>(nullptr));
    case Py_NE: {
      // `!=` is derived from `==` through the full protocol. Against a non-validator, the identity
      // fallback gives False, so `!=` gives True.
      py::Owned equal = py::Owned::steal(PyObject_RichCompare(self, other, Py_EQ));
      if (!equal) return nullptr;
      int truth = PyObject_IsTrue(equal.get());
      if (truth < 0) return nullptr;
      return PyBool_FromLong(!truth);
    }
    // Validators have no order, and returning NotImplemented for both operands makes Python raise
    // TypeError.
    case Py_LT:
    case Py_LE:
    case Py_GT:
    case Py_GE:
      Py_RETURN_NOTIMPLEMENTED;
    default:
      PyErr_SetString(PyExc_SystemError, "invalid compareop");
      return nullptr;
  }
}

// `left | right` where at least one side is a validator: the other side is
// built into a pool layered over the validator's, beside a copy of its
// definitions, then joined in operand order.
PyObject* union_with(PyObject* left, PyObject* right) {
  // `nb_or` is called for both `v | x` and `x | v`. When both sides are validators, the left one
  // is taken as `self`.
  bool validator_first = is_validator(left);
  PyObject* self = validator_first ? left : right;
  PyObject* other = validator_first ? right : left;
  frontend::BuildContext context = frontend::BuildContext::extending(schema_of(self), self);
  std::optional<ir::Node> built = frontend::build_node(other, context);
  if (!built) return nullptr;
  std::vector<ir::Node> operands;
  // Operand order is kept: `v | int` joins `v`'s root then int, while `int | v` joins int then
  // `v`'s root.
  if (validator_first) operands = {schema_of(self).root, std::move(*built)};
  else operands = {std::move(*built), schema_of(self).root};
  // `join` receives the context's definitions, which hold `self`'s definitions together with any
  // the other operand added.
  ir::Node joined = ir::join(std::move(operands), context.definitions);
  return seal_into_validator(std::move(context), std::move(joined));
}

PyObject* validator_or(PyObject* left, PyObject* right) {
  return py::no_exceptions([&] { return union_with(left, right); }, static_cast<PyObject*>(nullptr));
}

// A new validator sharing the pooled objects, with copies of the nodes.
PyObject* copy_of(PyObject* self) {
  return py::no_exceptions(
      [&] {
        const ir::Schema& schema = schema_of(self);
        PyObject* copy = create_validator(ir::Schema{schema.pool, schema.definitions, schema.root});
        if (copy) as_validator(copy)->explainer = Py_XNewRef(as_validator(self)->explainer);
        return copy;
      },
      static_cast<PyObject*>(nullptr));
}

PyObject* validator_copy(PyObject* self, PyObject*) { return copy_of(self); }

// The memo argument is ignored; deep copying shares the pool just as a shallow copy does.
PyObject* validator_deepcopy(PyObject* self, PyObject*) { return copy_of(self); }

PyObject* validator_reduce(PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError,
                  "a Validator cannot be pickled: it holds the classes and callables its schema "
                  "names, and those are what would have to travel. Send the schema instead and "
                  "rebuild with Validator(...) on the other side; compiling is cheap, and "
                  "`repr(validator)` gives an expression that rebuilds every form but a class or a "
                  "predicate.");
  return nullptr;
}

constexpr const char* kReduceDoc =
    "__reduce__($self)\n--\n\n"
    "Refuse pickling, and say what to send instead.\n\n"
    "A validator is a compiled tree over a pool of live Python objects: the\n"
    "classes, constants and predicates its schema names. Those objects are what\n"
    "would have to travel, so the schema is what should travel: send it and\n"
    "rebuild with Validator(...) on the other side. Rebuilding costs about as\n"
    "much as unpickling would (a fifty-field record compiles in eleven\n"
    "microseconds). The method is written out because the default message only\n"
    "says the object cannot be pickled.";

constexpr const char* kCopyDoc =
    "__copy__($self)\n--\n\n"
    "Return an equivalent validator. The validator is immutable, so the copy\n"
    "shares the pooled constants, classes, and predicates rather than\n"
    "duplicating them.";

constexpr const char* kDeepCopyDoc =
    "__deepcopy__($self, _memo)\n--\n\n"
    "Deep-copy to an equivalent validator. Since the validator is immutable,\n"
    "this shares the pool like `__copy__`; the memo is unused.";

constexpr const char* kValidatorDoc =
    "Validator(schema, /)\n--\n\n"
    "A compiled, immutable schema validator.\n\n"
    "Build one by calling `Validator(schema)` on a schema written like a type\n"
    "annotation, or with a combinator such as `union`, `intersection` or\n"
    "`recursive`. Check Python values with `validate`, `is_valid` or `ensure`, and\n"
    "JSON documents with `validate_json` or `is_valid_json`.\n\n"
    "Validation is a membership test against the set of values the schema\n"
    "denotes: the value is never copied, converted or coerced.\n\n"
    "A validator never changes after it is built and is safe to share across\n"
    "threads. Its `repr` is the annotation that produces it, and it can be\n"
    "copied with `copy.copy` and `copy.deepcopy`.\n\n"
    "The class names the public package `tarnwick` rather than the extension\n"
    "module underneath it. It cannot be subclassed: every method reads a schema\n"
    "this type built, and a subclass overriding one would be a validator whose\n"
    "answers are not the algebra's.";

PyMethodDef identity_methods[] = {
    {"__reduce__", validator_reduce, METH_NOARGS, kReduceDoc},
    {"__copy__", validator_copy, METH_NOARGS, kCopyDoc},
    {"__deepcopy__", validator_deepcopy, METH_O, kDeepCopyDoc},
    {nullptr, nullptr, 0, nullptr},
};

// Heap types built with `PyType_FromSpec` declare their weak-reference slot through this member;
// the offset is taken within `ValidatorHeader`.
PyMemberDef validator_members[] = {
    {"__weaklistoffset__", Py_T_PYSSIZET, offsetof(ValidatorHeader, weak_references), Py_READONLY,
     nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// `Py_tp_methods` starts as null and is patched by `validator_type` before the type is created.
PyType_Slot validator_slots[] = {
    {Py_tp_doc, const_cast<char*>(kValidatorDoc)},
    {Py_tp_new, reinterpret_cast<void*>(validator_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(validator_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(validator_traverse)},
    {Py_tp_repr, reinterpret_cast<void*>(validator_repr)},
    {Py_tp_hash, reinterpret_cast<void*>(validator_hash)},
    {Py_tp_richcompare, reinterpret_cast<void*>(validator_richcompare)},
    {Py_nb_or, reinterpret_cast<void*>(validator_or)},
    {Py_tp_methods, nullptr},  // the method table, set when the type is made
    {Py_sq_contains, reinterpret_cast<void*>(validator_contains)},
    {Py_tp_members, validator_members},
    {0, nullptr},
};

// `Py_TPFLAGS_BASETYPE` is absent, so the type cannot be subclassed. GC support pairs with the
// traverse slot above.
PyType_Spec validator_spec = {
    "tarnwick.Validator",
    sizeof(ValidatorObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_IMMUTABLETYPE,
    validator_slots,
};

// The methods in their documented order: checking, relations, rewriting,
// then copying and pickling.
PyMethodDef* method_table() {
  // Built once, on first call. Each group is copied up to its sentinel, and a single final
  // sentinel ends the table. The vector is never changed afterwards, so `data()` stays valid.
  static std::vector<PyMethodDef> table = [] {
    std::vector<PyMethodDef> all;
    for (PyMethodDef* group : {checking_methods(), json_checking_methods(), relation_methods(), counterexample_methods(),
                              rewriting_methods(), json_schema_methods(), identity_methods, introspection_methods(),
                              error_explainer_methods()})
      for (PyMethodDef* def = group; def->ml_name; ++def) all.push_back(*def);
    all.push_back({nullptr, nullptr, 0, nullptr});
    return all;
  }();
  return table.data();
}

py::OnceCell<PyTypeObject*> type_cell;

}  // namespace

PyTypeObject* validator_type() {
  // The initialiser patches the slot table and creates the type once. A false return marks
  // failure, and the function then returns null with the error from `PyType_FromSpec`.
  PyTypeObject** type = type_cell.get([](PyTypeObject*& slot) {
    for (PyType_Slot& entry : validator_slots)
      if (entry.slot == Py_tp_methods) entry.pfunc = method_table();
    slot = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&validator_spec));
    return slot != nullptr;
  });
  return type ? *type : nullptr;
}

// `tp_alloc` supplies raw memory, so every C++ field is constructed here with placement new;
// `validator_dealloc` runs the matching destructors.
PyObject* create_validator(ir::Schema schema) {
  PyTypeObject* type = validator_type();
  if (!type) return nullptr;
  PyObject* self = type->tp_alloc(type, 0);
  if (!self) return nullptr;
  new (&as_validator(self)->schema) ir::Schema(std::move(schema));
  new (&as_validator(self)->precompute) py::OnceCell<check::Precompute>();
  new (&as_validator(self)->pool_keys) std::atomic<const ir::PoolKeys*>(nullptr);
  as_validator(self)->header.weak_references = nullptr;
  as_validator(self)->explainer = nullptr;
  return self;
}

// The tables are filled lazily on first use and then shared by every caller.
const check::Precompute* precompute_of(PyObject* validator) {
  ValidatorObject* object = as_validator(validator);
  // No C++ exception may leave the cell's initialiser (the cell would stay locked).
  return object->precompute.get([&](check::Precompute& tables) {
    return py::no_exceptions([&] { return tables.fill(object->schema); }, false);
  });
}

// A lock-free lazy cache. The acquire load returns keys that another thread has already published.
// Otherwise the keys are built for every pooled object, paired with its index.
const ir::PoolKeys& pool_keys_of(PyObject* validator) {
  std::atomic<const ir::PoolKeys*>& cell = as_validator(validator)->pool_keys;
  if (const ir::PoolKeys* known = cell.load(std::memory_order_acquire)) return *known;
  const std::vector<ir::Handle>& objects = schema_of(validator).pool.objects();
  std::vector<std::pair<ir::PoolKey, ir::PoolIndex>> entries;
  entries.reserve(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) entries.emplace_back(frontend::pool_key_of(objects[i]), i);
  auto built = std::make_unique<const ir::PoolKeys>(std::move(entries));
  // Threads that race here build equal keys; the first to publish wins.
  const ir::PoolKeys* published = nullptr;
  // The winner of the compare-exchange releases ownership to the cell, and `validator_dealloc`
  // deletes it later. A loser returns the published keys, and its own build is freed when `built`
  // goes out of scope.
  if (cell.compare_exchange_strong(published, built.get(), std::memory_order_acq_rel)) return *built.release();
  return *published;
}

// The context's pool and definitions are moved into `seal`. A `SealError` becomes a ValueError
// carrying its message; otherwise the sealed schema is moved into a new validator.
PyObject* seal_into_validator(frontend::BuildContext&& context, ir::Node root) {
  auto sealed = ir::seal(std::move(context.pool), std::move(context.definitions), std::move(root));
  if (auto* error = std::get_if<ir::SealError>(&sealed)) {
    PyErr_SetString(PyExc_ValueError, error->message.c_str());
    return nullptr;
  }
  return create_validator(std::move(std::get<ir::Schema>(sealed)));
}

}  // namespace tarnwick::validator
