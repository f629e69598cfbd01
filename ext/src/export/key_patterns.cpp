// Key schemas as patterns over key texts (see key_patterns.hpp).
#include "export/key_patterns.hpp"

#include <utility>

#include "export/ecma_pattern.hpp"
#include "export/refusal.hpp"
#include "export/value_classes.hpp"

namespace tarnwick::schema_export {
namespace {

using ir::ConstraintKind;
using ir::Node;
using ir::NodeKind;
using Kind = KeyPattern::Kind;

// Matches any text, newlines included. It serves as the body of an every-key pattern and as the
// part that consumes the key after a run of look-aheads.
constexpr const char* kAnyText = "[\\s\\S]*";

KeyPattern of(Kind kind, std::string body = {}) { return KeyPattern{kind, std::move(body)}; }

// Sets ValueError through refuse, naming the key schema. It then returns Error, so the callers
// only need to pass the pattern up.
KeyPattern refused(Exporter& exporter, const Node& key, const char* why) {
  refuse("the key schema " + exporter.describe(key), why);
  return of(Kind::Error);
}

// An EveryKey pattern carries no body, so it gets the any-text body here before other text is
// written in front of it.
std::string body_of(const KeyPattern& pattern) {
  return pattern.kind == Kind::EveryKey ? kAnyText : pattern.body;
}

// Only an exact str constant can be a key; a str subclass, a number or None matches no key. Each
// code point is escaped on its own, so a literal "a.b" yields a body in which the dot means only
// itself.
KeyPattern literal_key(PyObject* constant) {
  if (Py_TYPE(constant) != &PyUnicode_Type) return of(Kind::NoKey);
  std::string body;
  const Py_ssize_t length = PyUnicode_GET_LENGTH(constant);
  for (Py_ssize_t i = 0; i < length; ++i) body += ecma_literal(PyUnicode_READ_CHAR(constant, i));
  return of(Kind::Some, body);
}

// EveryKey absorbs the whole union and Error stops it, so both are returned at once. NoKey members
// add nothing. Literals "a" and "b" give (?:a|b), and a union with no surviving member admits no
// key.
KeyPattern union_key(Exporter& exporter, const Node& node) {
  std::string body;
  for (const Node& member : node.members()) {
    KeyPattern pattern = key_pattern(exporter, member);
    if (pattern.kind == Kind::Error || pattern.kind == Kind::EveryKey) return pattern;
    if (pattern.kind == Kind::NoKey) continue;
    body += (body.empty() ? "" : "|") + pattern.body;
  }
  return body.empty() ? of(Kind::NoKey) : of(Kind::Some, "(?:" + body + ")");
}

// Each Some member becomes a look-ahead on the whole key, and kAnyText then consumes it. EveryKey
// members add no condition, so an intersection made only of them admits every key.
KeyPattern intersection_key(Exporter& exporter, const Node& node) {
  std::string body;
  for (const Node& member : node.members()) {
    KeyPattern pattern = key_pattern(exporter, member);
    if (pattern.kind == Kind::Error || pattern.kind == Kind::NoKey) return pattern;
    if (pattern.kind == Kind::Some) body += ahead(pattern.body);
  }
  return body.empty() ? of(Kind::EveryKey) : of(Kind::Some, body + kAnyText);
}

KeyPattern complement_key(Exporter& exporter, const Node& node) {
  KeyPattern inner = key_pattern(exporter, node.inner());
  if (inner.kind == Kind::Error) return inner;
  if (inner.kind == Kind::NoKey) return of(Kind::EveryKey);
  if (inner.kind == Kind::EveryKey) return of(Kind::NoKey);
  // The key must not match the inner body as a whole, so "a" is excluded but "ab" is not.
  return of(Kind::Some, "(?!" + inner.body + "(?![\\s\\S]))" + kAnyText);
}

// The constraints become look-aheads put in front of the base's body. A key must pass all of them
// and then match the base.
KeyPattern refined_key(Exporter& exporter, const Node& node) {
  KeyPattern base = key_pattern(exporter, node.base());
  if (base.kind == Kind::Error || base.kind == Kind::NoKey) return base;
  std::string body;
  for (const ir::Constraint& constraint : node.constraints()) {
    switch (constraint.kind) {
      case ConstraintKind::MinLen:
        // MinLen 3 gives (?=[\s\S]{3}), which needs at least three characters ahead.
        body += "(?=[\\s\\S]{" + std::to_string(constraint.value) + "})";
        break;
      case ConstraintKind::MaxLen:
        // MaxLen 5 gives (?![\s\S]{6}), which rejects keys of six characters or more.
        body += "(?![\\s\\S]{" + std::to_string(constraint.value + 1) + "})";
        break;
      case ConstraintKind::Regex: {
        const EcmaPattern pattern = ecma_pattern(ir::view(constraint.pattern));
        if (!pattern.ok) {
          refuse("the pattern \"" + std::string(ir::view(constraint.pattern)) + "\"", pattern.why);
          return of(Kind::Error);
        }
        body += ahead("(?:" + pattern.body + ")");
        break;
      }
      case ConstraintKind::Predicate:
        return refused(exporter, node, "a predicate runs Python code, which JSON Schema cannot state");
      case ConstraintKind::MultipleOf:
        return of(Kind::NoKey);  // `text % divisor` is never the number 0
      default: {
        // The kinds left here are the order bounds Ge, Gt, Le and Lt.
        PyObject* bound = exporter.constant(constraint.value);
        if (Py_TYPE(bound) != &PyLong_Type && Py_TYPE(bound) != &PyFloat_Type)
          return refused(exporter, node, "a bound that is not a number orders texts by Python's rules");
        return of(Kind::NoKey);  // comparing a text with a number fails
      }
    }
  }
  // For str with MinLen 1 this is (?=[\s\S]{1})[\s\S]*.
  return of(Kind::Some, body + body_of(base));
}

}  // namespace

// (?![\s\S]) marks the end of the text without $. In Python's re, $ also matches before a final
// newline.
std::string ahead(const std::string& body) { return "(?=" + body + "(?![\\s\\S]))"; }

KeyPattern key_pattern(Exporter& exporter, const Node& key) {
  switch (key.kind()) {
    case NodeKind::Anything:
    case NodeKind::Str:
      return of(Kind::EveryKey);
    case NodeKind::Literal:
      return literal_key(exporter.constant(key.index()));
    case NodeKind::Union:
      return union_key(exporter, key);
    case NodeKind::Intersection:
      return intersection_key(exporter, key);
    case NodeKind::Complement:
      return complement_key(exporter, key);
    case NodeKind::Refined:
      return refined_key(exporter, key);
    // A class test admits every key when str is among the classes it accepts. A negative result
    // means instance_classes has already set an exception.
    case NodeKind::Instance: {
      const int classes = instance_classes(exporter.constant(key.index()));
      if (classes < 0) return of(Kind::Error);
      return of((classes & kStrValue) ? Kind::EveryKey : Kind::NoKey);
    }
    case NodeKind::Object:
    case NodeKind::BackEdge:
    case NodeKind::Placeholder:
      return refused(exporter, key, "JSON Schema selects the keys of an object by pattern only");
    default:
      return of(Kind::NoKey);  // no text is None, a number, bytes or a container
  }
}

}  // namespace tarnwick::schema_export
