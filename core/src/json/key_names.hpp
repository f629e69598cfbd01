// Comparing an object's key with a declared field name, the test every
// record read of a JSON object repeats for each key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarnwick::json {

namespace detail {

template <class Word>
Word load_word(const char* bytes) noexcept {
  Word word;
  std::memcpy(&word, bytes, sizeof(Word));
  return word;
}

}  // namespace detail

// Whether a key equals a field name. Field names are short: after the
// lengths agree, two loads that overlap cover a name of up to sixteen bytes
// (never reading past either text), and only a longer one calls memcmp.
inline bool same_name(std::string_view name, std::string_view key) noexcept {
  using detail::load_word;
  const std::size_t size = name.size();
  if (size != key.size()) return false;
  const char* a = name.data();
  const char* b = key.data();
  if (size >= 8) {
    if (size > 16) return std::memcmp(a, b, size) == 0;
    return load_word<std::uint64_t>(a) == load_word<std::uint64_t>(b) &&
           load_word<std::uint64_t>(a + size - 8) == load_word<std::uint64_t>(b + size - 8);
  }
  if (size >= 4) {
    return load_word<std::uint32_t>(a) == load_word<std::uint32_t>(b) &&
           load_word<std::uint32_t>(a + size - 4) == load_word<std::uint32_t>(b + size - 4);
  }
  for (std::size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace tarnwick::json
