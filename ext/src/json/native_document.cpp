// The native tree builder under the interpreter's integer digit limit.
#include "json/native_document.hpp"

#include <new>
#include <utility>

#include "json/scanner.hpp"
#include "json/tree_builder.hpp"
#include "py/owned.hpp"
#include "py/python.hpp"

namespace tarnwick::json {

namespace {

// Integers of up to this many digits are converted whatever the limit is
// (the interpreter's own threshold below which it never checks).
constexpr std::size_t kAlwaysConvertedDigits = 640;

// `sys.get_int_max_str_digits()` (0: no limit), or -1 with an exception set.
long long int_digit_limit() {
  // Strong references all the way: another thread may replace the attribute.
  py::Owned sys = py::Owned::steal(PyImport_ImportModule("sys"));
  if (!sys) return -1;
  py::Owned getter = py::Owned::steal(PyObject_GetAttrString(sys.get(), "get_int_max_str_digits"));
  if (!getter) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
    PyErr_Clear();
    return 0;
  }
  py::Owned limit = py::Owned::steal(PyObject_CallNoArgs(getter.get()));
  if (!limit) return -1;
  return PyLong_AsLongLong(limit.get());
}

// The tree builder, stopping at an integer the interpreter would refuse.
class LimitedTreeBuilder : public TreeBuilder {
 public:
  using TreeBuilder::TreeBuilder;

  bool big_int_value(std::string_view digits) {
    const std::size_t count = digits.size() - (digits.front() == '-');
    if (count > kAlwaysConvertedDigits) {
      if (!limit_) limit_ = int_digit_limit();
      if (*limit_ < 0) return false;
      if (*limit_ > 0 && count > static_cast<std::size_t>(*limit_)) return false;
    }
    return TreeBuilder::big_int_value(digits);
  }

  bool failed() const noexcept { return limit_ && *limit_ < 0; }

 private:
  std::optional<long long> limit_;
};

static_assert(Builder<LimitedTreeBuilder>);

}  // namespace

NativeDocument parse_to_native(std::string_view bytes) noexcept {
  NativeDocument parsed;
  try {
    Arena arena;
    LimitedTreeBuilder builder(arena, TextStorage::kBorrowUndecoded);
    const ScanResult result = scan(bytes, builder);
    if (result.ok()) {
      parsed.document.emplace(std::move(arena), builder.root());
    } else if (builder.failed()) {
      parsed.failed = true;
    } else if (result.error == JsonError::kOutOfMemory) {
      PyErr_NoMemory();
      parsed.failed = true;
    }
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    parsed = NativeDocument{};
    parsed.failed = true;
  }
  return parsed;
}

}  // namespace tarnwick::json
