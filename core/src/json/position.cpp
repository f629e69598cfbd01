// Line and column of an error offset, and the error's one-line text.
#include "json/position.hpp"

#include <charconv>
#include <cstring>

namespace tarnwick::json {

TextPosition error_position(std::string_view input, std::size_t offset) noexcept {
  // Bytes up to and including the error byte decide the line; past the end,
  // every byte does.
  const bool inside = offset < input.size();
  const std::size_t scanned = inside ? offset + 1 : input.size();
  TextPosition position;
  std::size_t line_start = 0;
  const char* data = input.data();
  const char* cursor = data;
  const char* stop = data + scanned;
  // memchr hops from line feed to line feed within the scanned bytes. A line feed at the error
  // byte itself counts, so an error there reports the next line, column 0.
  while (const void* found = std::memchr(cursor, '\n', static_cast<std::size_t>(stop - cursor))) {
    cursor = static_cast<const char*>(found) + 1;
    ++position.line;
    line_start = static_cast<std::size_t>(cursor - data);
  }
  position.column = (inside ? offset + 1 : input.size()) - line_start;
  return position;
}

void ErrorText::append(std::string_view part) noexcept {
  // Text past the 160 bytes is dropped silently; counting only what was copied keeps size_ within
  // data_.
  const std::size_t room = sizeof(data_) - size_;
  const std::size_t count = part.size() < room ? part.size() : room;
  std::memcpy(data_ + size_, part.data(), count);
  size_ += count;
}

void ErrorText::append(std::size_t number) noexcept {
  // 24 bytes hold the at most 20 digits of a 64-bit size_t, so to_chars never runs out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
  append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

ErrorText error_text(std::string_view input, const ScanResult& result) noexcept {
  const TextPosition position = error_position(input, result.offset);
  ErrorText text;
  text.append(result.message());
  text.append(std::string_view(" at line "));
  text.append(position.line);
  text.append(std::string_view(" column "));
  text.append(position.column);
  return text;
}

}  // namespace tarnwick::json
