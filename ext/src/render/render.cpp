// The renderer: prints a Schema as the annotation text that builds it, in the
// vocabulary the frontend reads. The text is built bottom-up, one node at a
// time, with the open `recursive(lambda V: ...)` bindings carried down and a
// depth cap that bounds the native recursion whatever the schema holds.
#include "render/render.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/pool_text.hpp"

namespace tarnwick::render {

namespace {

using ir::Node;
using ir::NodeKind;

constexpr unsigned kMaxDepth = 200;
constexpr std::string_view kElided = "<...>";

std::string joined(std::span<const std::string> texts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += separator;
    out += texts[i];
  }
  return out;
}

std::string call_text(std::string_view name, std::span<const std::string> arguments) {
  std::string out(name);
  out += '(';
  out += joined(arguments, ", ");
  out += ')';
  return out;
}

// Orders the run of literal members (adjacent in stored order) by their
// constants' texts as UTF-8 bytes, a text that is a prefix of another first
// (so Literal[1] precedes Literal[12]); the result does not depend on the
// order in which constants entered the pool.
void sort_literal_run(std::span<const Node> members, std::vector<std::string>& texts) {
  auto is_literal = [](const Node& member) { return member.kind() == NodeKind::Literal; };
  auto first = std::find_if(members.begin(), members.end(), is_literal);
  auto last = std::find_if_not(first, members.end(), is_literal);
  constexpr std::string_view kOpen = "Literal[";
  auto constant_part = [&](const std::string& text) {
    return std::string_view(text).substr(kOpen.size(), text.size() - kOpen.size() - 1);
  };
  std::stable_sort(texts.begin() + (first - members.begin()), texts.begin() + (last - members.begin()),
                   [&](const std::string& a, const std::string& b) {
                     return constant_part(a) < constant_part(b);
                   });
}

// Whether a node prints as a list literal ("[...]") or a dict literal
// ("{...}"), the two texts that are not types to the `|` operator.
bool prints_as_container_literal(const Node& node) {
  if (node.kind() == NodeKind::Sequence) return !node.is_tuple() && (!node.prefix().empty() || !node.tail());
  if (node.kind() == NodeKind::Dict) return !(node.fields().empty() && node.clauses().size() == 1);
  return false;
}

// The variable of a `recursive(...)` text opened inside `open` others.
std::string variable_name(size_t open) {
  static constexpr std::string_view kFirst[] = {"X", "Y", "Z"};
  if (open < std::size(kFirst)) return std::string(kFirst[open]);
  // Named, not a temporary: g++ 12 wrongly warns (-Wrestrict) on a literal
  // plus a temporary string.
  const std::string number = std::to_string(open);
  return "T" + number;
}

std::string_view bound_name(ir::ConstraintKind kind) {
  switch (kind) {
    case ir::ConstraintKind::Ge: return "Ge";
    case ir::ConstraintKind::Gt: return "Gt";
    case ir::ConstraintKind::Le: return "Le";
    default: return "Lt";
  }
}

class Renderer {
 public:
  explicit Renderer(const ir::Schema& schema) : schema_(schema) {}

  std::string render(const Node& node, unsigned depth) {
    if (depth > kMaxDepth) return std::string(kElided);
    switch (node.kind()) {
      case NodeKind::Anything: return node.spelled_any() ? "Any" : "anything";
      case NodeKind::Nothing: return "nothing";
      case NodeKind::NoneType: return "None";
      case NodeKind::Bool: return "bool";
      case NodeKind::Int: return "int";
      case NodeKind::Float: return "float";
      case NodeKind::Str: return "str";
      case NodeKind::Bytes: return "bytes";
      case NodeKind::Literal: return "Literal[" + constant_text(schema_.pool, node.index()) + "]";
      case NodeKind::Sequence: return sequence(node, depth);
      case NodeKind::Set:
        return (node.is_frozen() ? "frozenset[" : "set[") + render(node.element(), depth + 1) + "]";
      case NodeKind::Dict: return dict(node, depth);
      case NodeKind::Union: return union_of(node.members(), depth);
      case NodeKind::Intersection: return intersection_of(node.members(), depth);
      case NodeKind::Complement: return "complement(" + render(node.inner(), depth + 1) + ")";
      case NodeKind::Instance: return class_text(schema_.pool, node.index());
      case NodeKind::Object: return object(node, depth);
      case NodeKind::Refined: return refined(node, depth);
      case NodeKind::BackEdge: return back_edge(node.index(), depth);
      case NodeKind::Placeholder: return std::string(kElided);
    }
    return std::string(kElided);
  }

 private:
  std::vector<std::string> render_all(std::span<const Node> nodes, unsigned depth) {
    std::vector<std::string> texts;
    texts.reserve(nodes.size());
    for (const Node& node : nodes) texts.push_back(render(node, depth));
    return texts;
  }

  std::string sequence(const Node& node, unsigned depth) {
    std::string items = joined(render_all(node.prefix(), depth + 1), ", ");
    const Node* tail = node.tail();
    bool has_prefix = !node.prefix().empty();
    if (!tail) {
      if (node.is_tuple()) return has_prefix ? "tuple[" + items + "]" : "tuple[()]";
      return "[" + items + "]";
    }
    std::string repeated = render(*tail, depth + 1);
    if (!has_prefix) return node.is_tuple() ? "tuple[" + repeated + ", ...]" : "list[" + repeated + "]";
    return (node.is_tuple() ? "tuple[" : "[") + items + ", " + repeated + ", ...]";
  }

  std::string dict(const Node& node, unsigned depth) {
    std::span<const ir::Clause> clauses = node.clauses();
    if (node.fields().empty() && clauses.size() == 1) {
      return "dict[" + render(clauses[0].key, depth + 1) + ", " + render(clauses[0].value, depth + 1) + "]";
    }
    std::vector<std::string> entries;
    for (const ir::Field& field : node.fields()) {
      entries.push_back(key_text(field.name_view(), !field.required) + ": " + render(field.node, depth + 1));
    }
    for (const ir::Clause& clause : clauses) {
      entries.push_back(render(clause.key, depth + 1) + ": " + render(clause.value, depth + 1));
    }
    const std::string body = joined(entries, ", ");  // named for g++ 12 (see variable_name)
    return "{" + body + "}";
  }

  std::string object(const Node& node, unsigned depth) {
    std::vector<std::string> attributes;
    for (const ir::Field& field : node.attributes()) {
      attributes.push_back(std::string(field.name_view()) + (field.required ? "" : "?") + "=" +
                           render(field.node, depth + 1));
    }
    return call_text("object", attributes);
  }

  // Members joined with " | ". A list or dict literal is no operand of `|`
  // (and two dict literals would merge), so a union holding one is written
  // as a call to `union` instead, which reads back as the same union.
  std::string union_of(std::span<const Node> members, unsigned depth) {
    std::vector<std::string> texts = render_all(members, depth + 1);
    if (depth + 1 <= kMaxDepth) sort_literal_run(members, texts);  // past the cap each text is "<...>"
    if (std::any_of(members.begin(), members.end(), prints_as_container_literal))
      return call_text("union", texts);
    return joined(texts, " | ");
  }

  // A dataclass (instance met with an object) or a named tuple (instance met
  // with a tuple) prints as its class, followed by whatever else was met.
  std::string intersection_of(std::span<const Node> members, unsigned depth) {
    auto count_of = [&](auto&& test) { return std::count_if(members.begin(), members.end(), test); };
    auto is_instance = [](const Node& m) { return m.kind() == NodeKind::Instance; };
    auto is_shape = [](const Node& m) { return m.kind() == NodeKind::Sequence || m.kind() == NodeKind::Object; };
    if (count_of(is_instance) != 1 || count_of(is_shape) != 1) {
      return call_text("intersection", render_all(members, depth + 1));
    }
    const Node& instance = *std::find_if(members.begin(), members.end(), is_instance);
    std::vector<std::string> texts{render(instance, depth + 1)};
    for (const Node& member : members) {
      if (!is_instance(member) && !is_shape(member)) texts.push_back(render(member, depth + 1));
    }
    if (texts.size() == 1) return std::move(texts.front());
    return call_text("intersection", texts);
  }

  std::string refined(const Node& node, unsigned depth) {
    std::string out = "Annotated[" + render(node.base(), depth + 1);
    for (const ir::Constraint& constraint : node.constraints()) {
      out += ", ";
      out += constraint_text(constraint);
    }
    out += "]";
    return out;
  }

  std::string constraint_text(const ir::Constraint& constraint) {
    switch (constraint.kind) {
      case ir::ConstraintKind::Ge:
      case ir::ConstraintKind::Gt:
      case ir::ConstraintKind::Le:
      case ir::ConstraintKind::Lt:
        return std::string(bound_name(constraint.kind)) + "(" + constant_text(schema_.pool, constraint.value) + ")";
      case ir::ConstraintKind::MinLen: return "MinLen(" + std::to_string(constraint.value) + ")";
      case ir::ConstraintKind::MaxLen: return "MaxLen(" + std::to_string(constraint.value) + ")";
      case ir::ConstraintKind::MultipleOf:
        return "MultipleOf(" + constant_text(schema_.pool, constraint.value) + ")";
      case ir::ConstraintKind::Predicate: return "Predicate(...)";
      case ir::ConstraintKind::Regex: return "Regex(" + pattern_text(ir::view(constraint.pattern)) + ")";
    }
    return std::string(kElided);
  }

  // A reference inside an open definition prints as its variable; any other
  // opens `recursive(lambda V: body)` with the next free variable.
  std::string back_edge(ir::DefinitionIndex index, unsigned depth) {
    for (const auto& [bound, name] : bindings_) {
      if (bound == index) return name;
    }
    std::string name = variable_name(bindings_.size());
    std::string body;
    if (index < schema_.definitions.size()) {
      bindings_.emplace_back(index, name);
      body = render(schema_.definitions[index], depth + 1);
      bindings_.pop_back();
    } else {
      body = std::string(kElided);
    }
    return "recursive(lambda " + name + ": " + body + ")";
  }

  const ir::Schema& schema_;
  std::vector<std::pair<ir::DefinitionIndex, std::string>> bindings_;
};

}  // namespace

std::string render_schema(const ir::Schema& schema) {
  return Renderer(schema).render(schema.root, 0);
}

}  // namespace tarnwick::render
