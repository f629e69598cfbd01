// Builders and connectives for exported schemas (see schema_dicts.hpp).
#include "export/schema_dicts.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tarnwick::schema_export {
namespace {

// JSON Schema's type names in the order a merged "type" list uses.
constexpr std::array<std::string_view, 7> kTypeOrder = {"null",   "boolean", "integer", "number",
                                                        "string", "array",   "object"};

// Keywords whose meaning depends on siblings in the same dict: two dicts
// that both use one of a group cannot be merged into one.
constexpr std::array<std::array<std::string_view, 3>, 2> kSiblingGroups = {{
    {"properties", "patternProperties", "additionalProperties"},
    {"prefixItems", "items", ""},
}};

// The empty-string check is needed because the second group is padded with an empty entry. Without
// it, a key whose text could not be read (key_text gives an empty view) would count as a member of
// that group.
bool in_group(std::string_view key, const std::array<std::string_view, 3>& group) {
  return std::find(group.begin(), group.end(), key) != group.end() && !key.empty();
}

// Returns a view into the str's UTF-8 buffer, valid while the key object lives. A key that is not
// a str, or fails to encode, gives an empty view, which matches no type name and no keyword.
std::string_view key_text(PyObject* key) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(key, &size);
  return data ? std::string_view(data, size) : std::string_view();
}

// The type names of a "type" value (a str or a list of str), as a bit set
// over kTypeOrder.
unsigned type_bits(PyObject* value) {
  // Bit i stands for kTypeOrder[i], so "integer" gives 1u << 2. A name missing from the table
  // contributes no bit.
  auto bit_of = [](PyObject* name) -> unsigned {
    std::string_view text = key_text(name);
    for (size_t i = 0; i < kTypeOrder.size(); ++i)
      if (kTypeOrder[i] == text) return 1u << i;
    return 0;
  };
  if (PyUnicode_Check(value)) return bit_of(value);
  // Anything that is neither a str nor a list yields 0, which callers read as no known type.
  unsigned bits = 0;
  if (PyList_Check(value))
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(value); ++i) bits |= bit_of(PyList_GET_ITEM(value, i));
  return bits;
}

// These are the positions of "integer" and "number" in kTypeOrder.
constexpr unsigned kInteger = 1u << 2;
constexpr unsigned kNumber = 1u << 3;

// Intersection of two type sets, "integer" being part of "number".
unsigned intersect_types(unsigned a, unsigned b) {
  // Because integer is a subset of number, a plain AND loses it. For example, "number" (8) with
  // ["integer","string"] (20) gives 8 & 20 = 0, and the checks below restore 4, which is
  // "integer".
  unsigned both = a & b;
  if ((a & kNumber) && (b & kInteger)) both |= kInteger;
  if ((b & kNumber) && (a & kInteger)) both |= kInteger;
  return both;
}

unsigned unite_types(unsigned a, unsigned b) {
  // Number absorbs integer: integer | number = 12 becomes 8, written as the single name "number".
  unsigned both = a | b;
  if (both & kNumber) both &= ~kInteger;
  return both;
}

// The "type" value of a bit set: one name, or a list of names.
py::Owned type_value(unsigned bits) {
  // Names come out in kTypeOrder order. For example, bits 0b1001 give ["null", "number"], and a
  // single bit gives a bare string instead of a one-element list.
  std::vector<py::Owned> names;
  for (size_t i = 0; i < kTypeOrder.size(); ++i)
    if (bits & (1u << i)) names.push_back(text(std::string(kTypeOrder[i]).c_str()));
  if (names.size() == 1) return std::move(names[0]);
  return list_of(std::move(names));
}

// Whether `b`'s keywords can be added to `a` without changing what either
// means: no shared keyword except "type", and no sibling-dependent group
// used by both.
bool mergeable(PyObject* a, PyObject* b) {
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t position = 0;
  // "type" is skipped because merge_into intersects it rather than overwriting it. Any other
  // shared key, or a lookup error (-1), keeps the member apart.
  while (PyDict_Next(b, &position, &key, &value)) {
    std::string_view name = key_text(key);
    if (name == "type") continue;
    if (PyDict_Contains(a, key) != 0) return false;
    // If b has "items" and a has "prefixItems", merging would make b's items apply only after a's
    // prefix. Such pairs therefore stay as separate allOf members.
    for (const auto& group : kSiblingGroups) {
      if (!in_group(name, group)) continue;
      for (std::string_view other : group)
        if (!other.empty() && PyDict_GetItemString(a, std::string(other).c_str())) return false;
    }
  }
  return true;
}

// Adds b's keywords to the copy `a`, intersecting "type"; false on error.
// Sets `empty` when the two type sets do not meet.
bool merge_into(PyObject* a, PyObject* b, bool& empty) {
  PyObject* a_type = PyDict_GetItemString(a, "type");
  PyObject* b_type = PyDict_GetItemString(b, "type");
  py::Owned merged_type;
  // When only one side has "type", PyDict_Update below carries it over unchanged. For example,
  // "number" with ["integer","string"] merges to "integer", while "string" with "integer" sets
  // `empty` and leaves `a` untouched.
  if (a_type && b_type) {
    unsigned bits = intersect_types(type_bits(a_type), type_bits(b_type));
    if (bits == 0) {
      empty = true;
      return true;
    }
    merged_type = type_value(bits);
    if (!merged_type) return false;
  }
  // The update overwrites a's "type" with b's, so the intersection is written back afterwards.
  if (PyDict_Update(a, b) < 0) return false;
  return !merged_type || PyDict_SetItemString(a, "type", merged_type.get()) == 0;
}

bool only_key(PyObject* schema, const char* key) {
  // True only for a dict with exactly one key, and that key is `key`.
  return PyDict_Check(schema) && PyDict_GET_SIZE(schema) == 1 && PyDict_GetItemString(schema, key);
}

bool all_present(const std::vector<py::Owned>& members) {
  return std::all_of(members.begin(), members.end(), [](const py::Owned& m) { return bool(m); });
}

}  // namespace

py::Owned always() { return py::Owned::borrow(Py_True); }
py::Owned never() { return py::Owned::borrow(Py_False); }
// Boolean schemas are recognised by identity with the Py_True and Py_False singletons.
bool is_always(PyObject* schema) { return schema == Py_True; }
bool is_never(PyObject* schema) { return schema == Py_False; }

py::Owned text(const char* utf8) { return py::Owned::steal(PyUnicode_FromString(utf8)); }

bool set_keyword(PyObject* dict, const char* key, py::Owned value) {
  // The dict takes its own reference; the Owned argument drops the caller's reference when it goes
  // out of scope.
  return value && PyDict_SetItemString(dict, key, value.get()) == 0;
}

py::Owned keywords(std::initializer_list<std::pair<const char*, py::Owned>> items) {
  // Every value is checked before the dict is created, so a failed value never leaves a half-built
  // dict.
  for (const auto& item : items)
    if (!item.second) return py::Owned();
  py::Owned dict = py::Owned::steal(PyDict_New());
  if (!dict) return dict;
  for (const auto& item : items)
    if (PyDict_SetItemString(dict.get(), item.first, item.second.get()) < 0) return py::Owned();
  return dict;
}

py::Owned list_of(std::vector<py::Owned> items) {
  // PyList_SET_ITEM does not check for null and steals the reference. So nulls are rejected first,
  // and each item is released into the list.
  if (!all_present(items)) return py::Owned();
  py::Owned list = py::Owned::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return list;
  for (size_t i = 0; i < items.size(); ++i)
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), items[i].release());
  return list;
}

py::Owned all_of(std::vector<py::Owned> members) {
  if (!all_present(members)) return py::Owned();
  py::Owned merged;
  std::vector<py::Owned> rest;
  // A false member makes the whole conjunction false, and true members vanish. The first dict is
  // copied so the caller's dict is never mutated, and later members are merged into that copy when
  // mergeable.
  for (py::Owned& member : members) {
    if (is_never(member.get())) return never();
    if (is_always(member.get())) continue;
    if (!merged) {
      merged = py::Owned::steal(PyDict_Copy(member.get()));
      if (!merged) return merged;
      continue;
    }
    // For example, [{"type":"number"}, {"minimum":0}, {"type":"integer"}] folds to
    // {"type":"integer","minimum":0}. Members that cannot merge are kept, in order, after the
    // merged dict inside allOf.
    if (!mergeable(merged.get(), member.get())) {
      rest.push_back(std::move(member));
      continue;
    }
    bool empty = false;
    if (!merge_into(merged.get(), member.get(), empty)) return py::Owned();
    if (empty) return never();
  }
  // No dict member (all true, or none at all) yields true.
  if (!merged) return always();
  if (rest.empty()) return merged;
  rest.insert(rest.begin(), std::move(merged));
  return keywords({{"allOf", list_of(std::move(rest))}});
}

py::Owned any_of(std::vector<py::Owned> members) {
  if (!all_present(members)) return py::Owned();
  unsigned types = 0;
  std::vector<py::Owned> constants;
  std::vector<py::Owned> rest;
  // A true member makes the disjunction true, and false members drop out. Type-only members pool
  // into one united "type", and const and enum members pool their values into one enum.
  for (py::Owned& member : members) {
    if (is_always(member.get())) return always();
    if (is_never(member.get())) continue;
    // A "type" with no known names (bits 0) falls through to be kept as it is.
    if (only_key(member.get(), "type") && type_bits(PyDict_GetItemString(member.get(), "type"))) {
      types = unite_types(types, type_bits(PyDict_GetItemString(member.get(), "type")));
    } else if (only_key(member.get(), "const")) {
      constants.push_back(py::Owned::borrow(PyDict_GetItemString(member.get(), "const")));
    } else if (only_key(member.get(), "enum")) {
      PyObject* values = PyDict_GetItemString(member.get(), "enum");
      for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i)
        constants.push_back(py::Owned::borrow(PyList_GET_ITEM(values, i)));
    } else {
      rest.push_back(std::move(member));
    }
  }
  std::vector<py::Owned> alternatives;
  // For example, [{"type":"integer"}, {"type":"number"}, {"const":1}, {"const":"a"}] becomes
  // {"anyOf":[{"type":"number"},{"enum":[1,"a"]}]}.
  if (types) alternatives.push_back(keywords({{"type", type_value(types)}}));
  if (constants.size() == 1) alternatives.push_back(keywords({{"const", std::move(constants[0])}}));
  if (constants.size() > 1) alternatives.push_back(keywords({{"enum", list_of(std::move(constants))}}));
  for (py::Owned& member : rest) alternatives.push_back(std::move(member));
  if (!all_present(alternatives)) return py::Owned();
  // No surviving alternative (no members, or all false) means no document matches.
  if (alternatives.empty()) return never();
  if (alternatives.size() == 1) return std::move(alternatives[0]);
  return keywords({{"anyOf", list_of(std::move(alternatives))}});
}

py::Owned negation(py::Owned inner) {
  if (!inner) return inner;
  if (is_always(inner.get())) return never();
  if (is_never(inner.get())) return always();
  // Double negation folds: not {"not": X} gives X back as a new reference to the inner schema.
  if (only_key(inner.get(), "not")) return py::Owned::borrow(PyDict_GetItemString(inner.get(), "not"));
  return keywords({{"not", std::move(inner)}});
}

}  // namespace tarnwick::schema_export
