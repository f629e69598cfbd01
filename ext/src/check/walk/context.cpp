// Recording violations, folding exceptions and the back-edge stack.
#include "check/walk/context.hpp"

#include "errors/fatal.hpp"

namespace tarnwick::check {

bool WalkContext::fold_exception() {
  bool fatal = errors::fold_exception(pending_error);
  if (fatal) abort = true;
  return fatal;
}

void WalkContext::record(const char* code, std::string expected, std::string value) {
  violations->push_back(errors::Violation{path, std::move(expected), std::move(value), code});
}

void WalkContext::record_below(errors::PathSegment segment, const char* code, std::string expected,
                               std::string value) {
  errors::Path below;
  below.reserve(path.size() + 1);
  below = path;
  below.push_back(std::move(segment));
  violations->push_back(errors::Violation{std::move(below), std::move(expected), std::move(value), code});
}

void FieldStep::push_field(WalkContext& context, const ir::Text& name) {
  context.path.push_back(errors::KeySegment::borrowing(name));
}

WalkContext::Entry WalkContext::enter_definition(const void* identity, ir::DefinitionIndex index) noexcept {
  for (uint32_t i = 0; i < active_count_; ++i)
    if (active_[i].identity == identity && active_[i].index == index) return Entry::Cycle;
  if (active_count_ == kMaxActiveDefinitions) return Entry::Full;
  active_[active_count_++] = {identity, index};
  return Entry::Entered;
}

}  // namespace tarnwick::check
