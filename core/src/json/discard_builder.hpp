// A builder that keeps nothing: scanning with it only decides whether a text
// is well-formed JSON and where it first is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/builder.hpp"

namespace tarnwick::json {

struct DiscardBuilder {
  bool null_value() noexcept { return true; }
  bool bool_value(bool) noexcept { return true; }
  bool int_value(std::int64_t) noexcept { return true; }
  bool big_int_value(std::string_view) noexcept { return true; }
  bool float_value(const FloatToken&) noexcept { return true; }
  bool string_value(std::string_view, StringInfo) noexcept { return true; }
  bool key(std::string_view, StringInfo) noexcept { return true; }
  bool takes_undecoded_strings() const noexcept { return true; }
  bool begin_array() noexcept { return true; }
  bool end_array(std::size_t) noexcept { return true; }
  bool begin_object() noexcept { return true; }
  bool end_object(std::size_t) noexcept { return true; }
};

static_assert(Builder<DiscardBuilder>);

}  // namespace tarnwick::json
