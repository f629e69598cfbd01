// Filling the precompute tables.
#include "check/walk/precompute.hpp"

#include "check/walk/native_plan.hpp"

#include <set>
#include <utility>

namespace tarnwick::check {
namespace {

using ir::Node;
using ir::NodeKind;

// Each name holds one reference, and each is dropped once here.
void release_names(const std::vector<PyObject*>& names) {
  for (PyObject* name : names) Py_DECREF(name);
}

// All the names, or none (false with an error set): a table entry is
// complete or absent.
bool interned_names(std::span<const ir::Field> fields, std::vector<PyObject*>& names) {
  names.reserve(fields.size());
  for (const ir::Field& field : fields) {
    PyObject* name = interned_name(field.name_view());
    if (!name) {
      // Releases the names already made, so a failed call leaves `names` empty and adds no partial
      // entry.
      release_names(names);
      names.clear();
      return false;
    }
    names.push_back(name);
  }
  return true;
}

}  // namespace

PyObject* interned_name(std::string_view utf8) {
  // `surrogatepass` lets a name carrying encoded surrogates decode instead of failing. Interning
  // may replace `name` with an equal string that already exists.
  PyObject* name = PyUnicode_DecodeUTF8(utf8.data(), Py_ssize_t(utf8.size()), "surrogatepass");
  if (!name) return nullptr;
  PyUnicode_InternInPlace(&name);
  return name;
}

Precompute::Precompute() = default;

// Drops the references the record and attribute tables hold.
Precompute::~Precompute() {
  record_keys_.for_each([](const RecordKeys& keys) { release_names(keys.names); });
  attribute_names_.for_each([](const AttributeNames& attributes) { release_names(attributes.names); });
}

// Visits every held name for the garbage collector. After the first nonzero result it stops
// visiting and returns that result.
int Precompute::traverse(visitproc visit, void* arg) const {
  int result = 0;
  auto visit_all = [&](const std::vector<PyObject*>& names) {
    for (PyObject* name : names)
      if (result == 0) result = visit(name, arg);
  };
  record_keys_.for_each([&](const RecordKeys& keys) { visit_all(keys.names); });
  attribute_names_.for_each([&](const AttributeNames& attributes) { visit_all(attributes.names); });
  return result;
}

bool Precompute::add_record(const Node& dict) {
  // Entries are keyed by the fields payload, so records sharing one payload share one entry.
  // Records without fields get no entry.
  if (record_keys_.contains(dict.first_payload()) || dict.fields().empty()) return true;
  RecordKeys keys;
  if (!interned_names(dict.fields(), keys.names)) return false;
  for (uint32_t i = 0; i < dict.fields().size(); ++i) keys.field_of.emplace(dict.fields()[i].name_view(), i);
  keys.by_identity.build(keys.names);
  keys.by_hash.build(keys.names);
  // `leading` counts fields up to and including the first field that is not a scalar kind.
  // Example: fields (str, int, list, str) give leading 3, with required bits for fields 0 to 2
  // only.
  keys.leading = dict.fields().size();
  bool scalars = true;
  for (size_t i = 0; i < dict.fields().size(); ++i) {
    const ir::Field& field = dict.fields()[i];
    // The `i < 64` guard keeps the shift within the mask's width.
    if (field.required && i < 64) keys.leading_required |= uint64_t(1) << i;
    if (field.node.kind() > NodeKind::Bytes) {  // not a scalar kind
      keys.leading = i + 1;
      scalars = false;
      break;
    }
  }
  // The scalar route is taken only when every field is scalar and the fields fit the mask.
  if (scalars && dict.fields().size() <= 64) keys.deciding_route = DecidingRoute::ScalarVisit;
  record_keys_.insert(dict.first_payload(), std::move(keys));
  return true;
}

bool Precompute::add_attributes(const Node& object) {
  if (attribute_names_.contains(object.first_payload()) || object.attributes().empty()) return true;
  AttributeNames attributes;
  if (!interned_names(object.attributes(), attributes.names)) return false;
  attribute_names_.insert(object.first_payload(), std::move(attributes));
  return true;
}

// A set is stored only when every member is a literal of exact int or str. Any other member
// returns true without an entry. Ints that overflow long long are left out. Example: Literal[1,
// "a", 2**70] gives ints {1} and texts {"a"}.
bool Precompute::add_literal_set(const Node& union_node, const ir::ConstantPool& pool) {
  if (literal_sets_.contains(union_node.first_payload())) return true;
  LiteralSet set;
  for (const Node& member : union_node.members()) {
    if (member.kind() != NodeKind::Literal) return true;
    PyObject* constant = pool.at(member.index());
    if (!constant) return true;
    if (PyLong_CheckExact(constant)) {
      int overflow = 0;
      long long value = PyLong_AsLongLongAndOverflow(constant, &overflow);
      if (overflow == 0) set.ints.add(value);  // a wider int can equal no int64 value
    } else if (PyUnicode_CheckExact(constant)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(constant, &size);
      if (!text) {
        PyErr_Clear();  // a lone surrogate: no encodable str equals it
        continue;
      }
      set.texts.add(std::string_view(text, size_t(size)));
    } else {
      return true;
    }
  }
  literal_sets_.insert(union_node.first_payload(), std::move(set));
  return true;
}

void Precompute::add_patterns(const Node& refined) {
  for (const ir::Constraint& constraint : refined.constraints()) {
    // Patterns are keyed by the constraint's address. A pattern that fails to compile stores
    // nothing.
    if (constraint.kind != ir::ConstraintKind::Regex || patterns_.contains(&constraint)) continue;
    if (auto compiled = compile_pattern(ir::view(constraint.pattern))) patterns_.insert(&constraint, std::move(compiled));
  }
}

bool Precompute::fill(const ir::Schema& schema) {
  json_value_definitions_ = json_value_definitions(schema);
  stream_plan_ = json::plan_stream_check(schema, json_value_definitions_);
  std::vector<const Node*> work;
  std::set<std::pair<const void*, const void*>> seen;  // composite nodes already visited
  std::vector<const Node*> dicts;
  // Definitions are pushed in reverse and the root last, so the root's subtree is visited first
  // and the definitions then follow in order.
  for (size_t i = schema.definitions.size(); i > 0; --i) work.push_back(&schema.definitions[i - 1]);
  work.push_back(&schema.root);
  while (!work.empty()) {
    const Node& node = *work.back();
    work.pop_back();
    bool composite = node.first_payload() || node.second_payload();
    // Composite nodes are visited once per payload pair, so shared subterms and cycles are not
    // walked again. Nodes without payloads are not tracked.
    if (composite && !seen.emplace(node.first_payload(), node.second_payload()).second) continue;
    switch (node.kind()) {
      case NodeKind::Dict:
        // The fill fails only when interning names fails, with the error set.
        if (!add_record(node)) return false;
        dicts.push_back(&node);
        break;
      case NodeKind::Object:
        if (!add_attributes(node)) return false;
        break;
      case NodeKind::Union:
        if (!add_literal_set(node, schema.pool)) return false;
        break;
      case NodeKind::Refined:
        add_patterns(node);
        break;
      default:
        break;
    }
    // Pushed in reverse so that children are visited in the term's order.
    std::vector<const Node*> children;
    ir::for_each_child(node, [&](const Node& child) { children.push_back(&child); });
    for (size_t i = children.size(); i > 0; --i) work.push_back(children[i - 1]);
  }
  plan_native_decision(schema, dicts);
  return true;
}

// After the tables are filled, since the steps point into them.
void Precompute::plan_native_decision(const ir::Schema& schema, const std::vector<const Node*>& dicts) {
  native_plan_ = std::make_unique<NativePlan>();
  // A Dict root gets no `native_root_`. It is reached, like every record, through its keys entry.
  if (schema.root.kind() != NodeKind::Dict) native_root_ = native_plan_->compile(schema.root, *this, schema.pool);
  for (const Node* dict : dicts) {
    const NativeStep* step = native_plan_->compile(*dict, *this, schema.pool);
    RecordKeys* keys = record_keys_.find(dict->first_payload());
    if (!step || !keys) continue;
    // Each step is paired with the node's second payload, since dict nodes sharing one keys entry
    // may differ there.
    keys->native_steps.emplace_back(dict->second_payload(), step);
    // Only a record with a non-scalar field (`leading` short of all fields) moves from Counting to
    // the native route.
    if (keys->deciding_route == DecidingRoute::Counting && keys->leading < dict->fields().size())
      keys->deciding_route = DecidingRoute::Native;
  }
}

}  // namespace tarnwick::check
