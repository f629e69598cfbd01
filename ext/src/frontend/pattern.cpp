// Admission of pattern markers: the pattern must be a text; the `re` flags
// that change what a pattern means without an inline equivalent are refused,
// the others join the inline flag group in front of the pattern; patterns
// that this engine and `re` would read as different sets are refused; and the
// text must compile in its anchored form.
//
// Anchoring goes through the engine's `anchored`, which wraps the parsed
// pattern in \A and \z. Pasting the anchors around the text instead would let
// a pattern such as `a)|(b` close the group early and escape them, and a
// trailing comment under verbose mode swallow the closing parenthesis;
// neither can happen here, so one compilation decides. The matcher it makes
// waits for the precompute of the validator being built.
#include "frontend/pattern.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/printable.hpp"
#include "errors/quoted.hpp"
#include "frontend/class_set_scan.hpp"
#include "frontend/refusal.hpp"
#include "patterns/compiled_patterns.hpp"
#include "py/owned.hpp"
#include "regex/matcher.hpp"

namespace tarnwick::frontend {
namespace {

constexpr std::string_view kNotText =
    " cannot constrain a schema: a pattern is matched against text, so write the pattern as a str";

// The pattern's UTF-8 text, or std::nullopt with the refusal set.
std::optional<std::string_view> pattern_text_of(PyObject* pattern) {
  if (PyUnicode_Check(pattern)) {
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(pattern, &size);
    if (utf8) return std::string_view(utf8, size_t(size));
    PyErr_Clear();  // a lone surrogate: the text has no UTF-8 form
  }
  if (PyBytes_Check(pattern)) return refuse(std::string("a bytes pattern").append(kNotText));
  return refuse_quoting("the pattern ", pattern, kNotText);
}

// The flags as an unsigned 32-bit value; absent, None and anything
// `operator.index` cannot turn into one mean none. -1 with an exception set
// when reading the attribute raised.
int64_t flags_of(PyObject* item, const MarkerClass& entry) {
  PyObject* raw = nullptr;
  int present = entry.read(item, MarkerAttribute::Flags, &raw);
  if (present < 0) return -1;
  py::Owned flags = py::Owned::steal(raw);
  if (!present || flags.get() == Py_None) return 0;
  py::Owned index = py::Owned::steal(PyNumber_Index(flags.get()));
  if (!index) {
    PyErr_Clear();
    return 0;
  }
  unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return 0;
  }
  return value > UINT32_MAX ? 0 : int64_t(value);
}

struct RefusedFlag {
  uint32_t bit;
  const char* name;
  const char* reason;
};

constexpr RefusedFlag kRefusedFlags[] = {
    {256, "re.ASCII", "write the ASCII spellings ([0-9], [A-Za-z0-9_]) instead"},
    {4, "re.LOCALE", "a pattern here does not depend on a locale"},
    {128, "re.DEBUG", "it asks the other engine to report on itself"},
};

struct FlagLetter {
  uint32_t bit;
  char letter;
};

constexpr FlagLetter kFlagLetters[] = {{2, 'i'}, {8, 'm'}, {16, 's'}, {64, 'x'}};

// The letters of a flag group that opens `pattern` and sets only flags that
// translate ("(?mi)abc" -> "mi"); empty when the pattern opens otherwise.
std::string_view leading_flag_letters(std::string_view pattern) {
  if (pattern.substr(0, 2) != "(?") return {};
  std::size_t end = 2;
  while (end < pattern.size() && std::string_view("imsx").find(pattern[end]) != std::string_view::npos) ++end;
  if (end == 2 || end == pattern.size() || pattern[end] != ')') return {};
  return pattern.substr(2, end - 2);
}

// The pattern text with the translated flags in front, or std::nullopt with
// the refusal of the first refused flag set. `re` takes a flag group that
// opens the pattern into the flags too, so flags already written there are
// not written again; the others join that group. Read back, the text then
// gives the same text.
std::optional<std::string> with_flag_group(std::string_view pattern, uint32_t flags) {
  for (const RefusedFlag& refused : kRefusedFlags) {
    if (flags & refused.bit)
      return refuse(std::string(refused.name) + " cannot be carried into this pattern: " + refused.reason);
  }
  std::string_view written = leading_flag_letters(pattern);
  std::string letters;
  bool adds = false;
  for (const FlagLetter& flag : kFlagLetters) {
    bool in_group = written.find(flag.letter) != std::string_view::npos;
    if ((flags & flag.bit) || in_group) letters.push_back(flag.letter);
    adds = adds || ((flags & flag.bit) && !in_group);
  }
  if (!adds) return std::string(pattern);
  std::string_view rest = written.empty() ? pattern : pattern.substr(written.size() + 3);
  return "(?" + letters + ")" + std::string(rest);
}

std::nullopt_t refuse_class_set(const ClassSetOperator& found, std::string_view text) {
  std::string message = "possible ";
  message.append(found.construct).append(" at position ").append(std::to_string(found.position)).append(" in ");
  message += errors::quoted(text, errors::is_printable);
  message +=
      ": this is a class-set operator here and a literal character to `re`, so the two read the "
      "pattern as different sets. Escape the characters to mean them literally, or write the "
      "classes out.";
  return raise_message(PyExc_ValueError, message);
}

std::nullopt_t refuse_uncompiled(const regex::Error& error, std::string_view text) {
  if (error.out_of_memory) {
    PyErr_NoMemory();
    return std::nullopt;
  }
  std::string message = "invalid regular expression ";
  message += errors::quoted(text, errors::is_printable);
  message += ": " + error.text();
  return raise_message(PyExc_ValueError, message);
}

}  // namespace

std::optional<ir::Constraint> admit_pattern_marker(PyObject* item, const MarkerClass& entry) {
  PyObject* raw = nullptr;
  int present = entry.read(item, MarkerAttribute::Pattern, &raw);
  if (present < 0) return std::nullopt;
  py::Owned pattern = py::Owned::steal(raw);
  if (!present) return refuse_quoting("the pattern ", Py_None, kNotText);  // vanished since it was probed
  std::optional<std::string_view> source = pattern_text_of(pattern.get());
  if (!source) return std::nullopt;
  int64_t flags = flags_of(item, entry);
  if (flags < 0) return std::nullopt;
  std::optional<std::string> text = with_flag_group(*source, uint32_t(flags));
  if (!text) return std::nullopt;
  if (std::optional<ClassSetOperator> found = find_class_set_operator(*text)) return refuse_class_set(*found, *text);
  regex::Result<regex::Matcher> compiled = patterns::compile_admitted(*text);
  if (!compiled) return refuse_uncompiled(compiled.error(), *text);
  return ir::Constraint{ir::ConstraintKind::Regex, 0, ir::make_text(*text)};
}

}  // namespace tarnwick::frontend
