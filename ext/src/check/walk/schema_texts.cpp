// Constant and class texts for violations.
#include "check/walk/schema_texts.hpp"

#include "errors/fatal.hpp"
#include "errors/text.hpp"
#include "errors/utf8.hpp"
#include "text/spec_text.hpp"

namespace tarnwick::check {

// Returns the rendering even when a fatal signal was met; the signal goes to the context's pending
// error instead, and note_pending runs after spec_text so the walk learns of it.
std::string constant_text(WalkContext& context, PyObject* constant) {
  std::string rendered = text::spec_text(constant, context.pending_error);
  context.note_pending();
  return rendered;
}

std::string class_text(WalkContext& context, PyObject* cls) {
  PyObject* name = nullptr;
  int found = py::get_optional_attr_string(cls, "__name__", &name);
  // Takes the reference so it is released on every return path, including the fallback to
  // spec_text.
  py::Owned owned = py::Owned::steal(name);
  // A failed attribute read is folded and the class is rendered by spec_text; a missing or non-str
  // __name__ falls back the same way.
  if (found < 0) context.fold_exception();
  if (found > 0 && PyUnicode_Check(name)) return errors::cut_text(errors::utf8_text(name));
  return constant_text(context, cls);
}

}  // namespace tarnwick::check
