// Turning the byte offset of a scan error into the line and column users see,
// and the one-line text "<message> at line L column C" built without
// allocating. Lines count line feeds from 1; the column of a byte is its
// 1-based distance from the start of its line, a line feed belongs to the line
// it starts (so an error at a line feed reports the next line, column 0), and
// an offset at or past the end reports the column after the last byte.
#pragma once

#include <cstddef>
#include <string_view>

#include "json/error.hpp"

namespace tarnwick::json {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

TextPosition error_position(std::string_view input, std::size_t offset) noexcept;

// A short text held inline; long enough for every message and two 20-digit numbers.
class ErrorText {
 public:
  std::string_view view() const noexcept { return {data_, size_}; }

 private:
  friend ErrorText error_text(std::string_view, const ScanResult&) noexcept;
  void append(std::string_view part) noexcept;
  void append(std::size_t number) noexcept;

  char data_[160];
  std::size_t size_ = 0;
};

// "<message> at line L column C" for a syntax error of `result` over `input`.
ErrorText error_text(std::string_view input, const ScanResult& result) noexcept;

}  // namespace tarnwick::json
