// The failure value of the regular-expression engine: what is wrong with a
// pattern and, when it concerns a place in the pattern, the position of that
// place in code points from the start of the pattern text. Every public
// operation of the engine returns a `Result`, never throws.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tarnwick::regex {

struct Error {
  std::string what;
  std::optional<std::size_t> position;  // in code points of the pattern text
  bool out_of_memory = false;           // memory ran out: nothing is wrong with the pattern

  // "what at position N", or just "what" when no place is concerned.
  std::string text() const;
};

// A value or the Error that prevented it.
template <class T>
class Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return data_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  const Error& error() const { return std::get<1>(data_); }

 private:
  std::variant<T, Error> data_;
};

}  // namespace tarnwick::regex
