// Records and mappings as object keywords (see records.hpp).
#include "export/records.hpp"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "export/ecma_pattern.hpp"
#include "export/key_patterns.hpp"
#include "export/refusal.hpp"
#include "export/schema_dicts.hpp"

namespace tarnwick::schema_export {
namespace {

using ir::Clause;
using ir::Field;
using ir::Node;

// Past this many clauses selecting keys by pattern, the combinations are
// too many to write out.
constexpr size_t kMaxPatternClauses = 4;

// Strict decoding: a name that is not valid UTF-8 gives null with an exception set.
py::Owned utf8_text(std::string_view text) {
  return py::Owned::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict"));
}

struct ClauseKeys {
  KeyPattern keys;
  py::Owned values;
};

// The look-ahead that keeps declared names out of a clause's patterns.
std::string undeclared(std::span<const Field> fields) {
  // With no declared names, no look-ahead is needed. A name that fails to decode is skipped and
  // its error cleared. For fields "a" and "b" this gives (?!(?:a|b)(?![\s\S])), which keeps out
  // exactly "a" and "b" but not "ab".
  if (fields.empty()) return {};
  std::string names;
  for (const Field& field : fields) {
    py::Owned name = utf8_text(field.name_view());
    if (!name) {
      PyErr_Clear();
      continue;
    }
    std::string body;
    for (Py_ssize_t i = 0; i < PyUnicode_GET_LENGTH(name.get()); ++i)
      body += ecma_literal(PyUnicode_READ_CHAR(name.get(), i));
    names += (names.empty() ? "" : "|") + body;
  }
  return "(?!(?:" + names + ")(?![\\s\\S]))";
}

// "patternProperties" for the clauses: one pattern per non-empty set of
// clauses a key can belong to together.
py::Owned pattern_properties(const std::vector<ClauseKeys>& clauses, const std::string& prefix) {
  py::Owned patterns = py::Owned::steal(PyDict_New());
  if (!patterns) return patterns;
  // Each bit of chosen stands for one clause. With at most four clauses there are at most fifteen
  // non-empty combinations.
  const unsigned combinations = 1u << clauses.size();
  for (unsigned chosen = 1; chosen < combinations; ++chosen) {
    std::string pattern = "^" + prefix;
    std::vector<py::Owned> values;
    bool possible = true;  // a key outside a clause for every key is impossible
    for (size_t i = 0; i < clauses.size(); ++i) {
      const bool in = chosen & (1u << i);
      // An every-key clause always contains the key, so a combination that leaves it out is
      // skipped.
      if (clauses[i].keys.kind == KeyPattern::Kind::EveryKey) {
        possible = possible && in;
      } else {
        pattern += in ? ahead(clauses[i].keys.body) : "(?!" + clauses[i].keys.body + "(?![\\s\\S]))";
      }
      if (in) values.push_back(clauses[i].values);
    }
    // With a single Some clause the only combination is chosen == 1, so the body is written
    // directly in place of a look-ahead.
    if (clauses.size() == 1 && clauses[0].keys.kind == KeyPattern::Kind::Some)
      pattern = "^" + prefix + clauses[0].keys.body + "(?![\\s\\S])";
    if (!possible) continue;
    // Clause A on "x" plus an every-key clause B gives ^(?!x(?![\s\S])) with B's values, and
    // ^(?=x(?![\s\S])) with A's or B's values.
    if (!set_keyword(patterns.get(), pattern.c_str(), any_of(std::move(values)))) return py::Owned();
  }
  return patterns;
}

// The keywords for undeclared keys, added to `schema`; false on error.
bool add_clauses(Exporter& exporter, PyObject* schema, const Node& dict) {
  std::vector<ClauseKeys> clauses;
  for (const Clause& clause : dict.clauses()) {
    KeyPattern keys = key_pattern(exporter, clause.key);
    if (keys.kind == KeyPattern::Kind::Error) return false;
    // Its value schema is never built.
    if (keys.kind == KeyPattern::Kind::NoKey) continue;  // admits no key
    py::Owned values = exporter.node(clause.value);
    if (!values) return false;
    clauses.push_back({std::move(keys), std::move(values)});
  }
  // A lone every-key clause needs no patterns. If its values accept anything, the default already
  // admits those keys and nothing is written.
  if (clauses.size() == 1 && clauses[0].keys.kind == KeyPattern::Kind::EveryKey) {
    if (is_always(clauses[0].values.get())) return true;
    return set_keyword(schema, "additionalProperties", std::move(clauses[0].values));
  }
  // The count is taken after NoKey clauses are dropped, because pattern_properties writes 2^n - 1
  // patterns.
  if (clauses.size() > kMaxPatternClauses) {
    refuse(exporter.describe(dict), "it has more than four clauses selecting keys by pattern");
    return false;
  }
  if (!clauses.empty()) {
    py::Owned patterns = pattern_properties(clauses, undeclared(dict.fields()));
    if (!patterns) return false;
    // When every combination is impossible, the patterns dict stays empty and is left out.
    if (PyDict_GET_SIZE(patterns.get()) && !set_keyword(schema, "patternProperties", std::move(patterns)))
      return false;
  }
  // Any undeclared key that no pattern matches is rejected.
  return set_keyword(schema, "additionalProperties", never());
}

}  // namespace

py::Owned record_schema(Exporter& exporter, const Node& dict) {
  py::Owned schema = keywords({{"type", text("object")}});
  py::Owned properties = py::Owned::steal(PyDict_New());
  py::Owned required = py::Owned::steal(PyList_New(0));
  if (!schema || !properties || !required) return py::Owned();
  for (const Field& field : dict.fields()) {
    py::Owned name = utf8_text(field.name_view());
    py::Owned value = exporter.node(field.node);
    if (!name || !value) return py::Owned();
    // A required field whose value admits nothing makes every document fail, so the whole dict
    // becomes false.
    if (field.required && is_never(value.get())) return never();
    if (PyDict_SetItem(properties.get(), name.get(), value.get()) < 0) return py::Owned();
    if (field.required && PyList_Append(required.get(), name.get()) < 0) return py::Owned();
  }
  // Empty properties and required lists are left out of the schema.
  if (PyDict_GET_SIZE(properties.get()) && !set_keyword(schema.get(), "properties", std::move(properties)))
    return py::Owned();
  if (PyList_GET_SIZE(required.get()) && !set_keyword(schema.get(), "required", std::move(required)))
    return py::Owned();
  if (!add_clauses(exporter, schema.get(), dict)) return py::Owned();
  return schema;
}

}  // namespace tarnwick::schema_export
