// The export walk's dispatch on node kinds, its definitions and the
// document around the root (see exporter.hpp).
#include "export/exporter.hpp"

#include <string>
#include <utility>

#include "export/literals.hpp"
#include "export/records.hpp"
#include "export/refinements.hpp"
#include "export/refusal.hpp"
#include "export/schema_dicts.hpp"
#include "export/sequences.hpp"
#include "export/value_classes.hpp"
#include "render/render.hpp"

namespace tarnwick::schema_export {
namespace {

using ir::Node;
using ir::NodeKind;

constexpr const char* kDialect = "https://json-schema.org/draft/2020-12/schema";

std::string definition_name(ir::DefinitionIndex index) { return "def" + std::to_string(index); }

// A pending exception, put aside while other members are tried.
class SavedError {
 public:
  void save() {
#if PY_VERSION_HEX >= 0x030C0000
    error_ = py::Owned::steal(PyErr_GetRaisedException());
#else
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    type_ = py::Owned::steal(type);
    error_ = py::Owned::steal(value);
    traceback_ = py::Owned::steal(traceback);
#endif
  }
  bool held() const { return bool(error_); }
  void restore() {
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(error_.release());
#else
    PyErr_Restore(type_.release(), error_.release(), traceback_.release());
#endif
  }

 private:
#if PY_VERSION_HEX < 0x030C0000
  py::Owned type_, traceback_;
#endif
  py::Owned error_;
};

unsigned scalar_classes(NodeKind kind) {
  switch (kind) {
    case NodeKind::NoneType: return kNullValue;
    case NodeKind::Bool: return kBoolValue;
    case NodeKind::Int: return kBoolValue | kIntValue;  // a bool is an int
    case NodeKind::Float: return kFloatValue;
    case NodeKind::Str: return kStrValue;
    default: return 0;  // Bytes: no document is bytes
  }
}

}  // namespace

std::string Exporter::describe(const Node& node) const {
  return render::render_schema(ir::Schema{schema_.pool, schema_.definitions, node});
}

py::Owned Exporter::document() {
  py::Owned root = node(schema_.root);
  if (!root || !export_pending_definitions()) return py::Owned();
  py::Owned document = keywords({{"$schema", text(kDialect)}});
  if (!document) return document;
  if (is_never(root.get())) {
    if (PyDict_SetItemString(document.get(), "not", py::Owned::steal(PyDict_New()).get()) < 0) return py::Owned();
  } else if (PyDict_Check(root.get()) && PyDict_Update(document.get(), root.get()) < 0) {
    return py::Owned();
  }
  if (definitions_ && PyDict_SetItemString(document.get(), "$defs", definitions_.get()) < 0) return py::Owned();
  return document;
}

// Each body is walked from here, never from inside the body that refers to
// it, so a chain of definitions costs one body's depth of native stack.
bool Exporter::export_pending_definitions() {
  while (!pending_.empty()) {
    const ir::DefinitionIndex index = pending_.back();
    pending_.pop_back();
    py::Owned body = node(schema_.definitions[index]);
    if (!body) return false;
    if (!definitions_) definitions_ = py::Owned::steal(PyDict_New());
    if (!definitions_ || PyDict_SetItemString(definitions_.get(), definition_name(index).c_str(), body.get()) < 0)
      return false;
  }
  return true;
}

void Exporter::unlist_since(size_t count) {
  for (size_t i = count; i < pending_.size(); ++i) exported_[pending_[i]] = false;
  pending_.resize(count);
}

py::Owned Exporter::back_edge(ir::DefinitionIndex index) {
  if (!exported_.at(index)) {
    exported_[index] = true;
    pending_.push_back(index);
  }
  return keywords({{"$ref", text(("#/$defs/" + definition_name(index)).c_str())}});
}

// A member that exports as `false` empties the intersection even when
// another member has no exact form, so refusals wait for the other members.
// The definitions the dropped members listed are unlisted again: a body
// with no exact form must not fail an export that never refers to it.
py::Owned Exporter::intersection(const Node& intersection) {
  std::vector<py::Owned> members;
  SavedError refused;
  const size_t listed_before = pending_.size();
  for (const Node& member : intersection.members()) {
    py::Owned schema = node(member);
    if (schema && is_never(schema.get())) {
      unlist_since(listed_before);
      return schema;
    }
    if (schema) {
      members.push_back(std::move(schema));
      continue;
    }
    if (!PyErr_ExceptionMatches(PyExc_ValueError)) return schema;
    if (!refused.held()) refused.save();
    else PyErr_Clear();
  }
  if (refused.held()) {
    refused.restore();
    return py::Owned();
  }
  return all_of(std::move(members));
}

py::Owned Exporter::node(const Node& node) {
  switch (node.kind()) {
    case NodeKind::Anything:
      return always();
    case NodeKind::Nothing:
      return never();
    case NodeKind::NoneType:
    case NodeKind::Bool:
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Str:
    case NodeKind::Bytes:
      return classes_schema(scalar_classes(node.kind()));
    case NodeKind::Literal:
      return literal_schema(*this, constant(node.index()));
    case NodeKind::Sequence:
      return sequence_schema(*this, node);
    case NodeKind::Set:
      return never();  // a JSON array is a list
    case NodeKind::Dict:
      return record_schema(*this, node);
    case NodeKind::Union: {
      std::vector<py::Owned> members;
      for (const Node& member : node.members()) {
        members.push_back(this->node(member));
        if (!members.back()) return py::Owned();
      }
      return any_of(std::move(members));
    }
    case NodeKind::Intersection:
      return intersection(node);
    case NodeKind::Complement:
      return negation(this->node(node.inner()));
    case NodeKind::Instance: {
      const int classes = instance_classes(constant(node.index()));
      return classes < 0 ? py::Owned() : classes_schema(static_cast<unsigned>(classes));
    }
    case NodeKind::Object:
      if (node.attributes().empty()) return always();
      return refuse(describe(node),
                    "it reads attributes of the Python value, and JSON Schema describes a document's "
                    "keys and items, not the attributes Python gives the values");
    case NodeKind::Refined:
      return refined_schema(*this, node);
    case NodeKind::BackEdge:
      return back_edge(node.index());
    case NodeKind::Placeholder:
      break;
  }
  return refuse(describe(node), "it is an unresolved recursive placeholder");
}

}  // namespace tarnwick::schema_export
