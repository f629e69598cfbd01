// A compact, kind-revealing rendering of a parsed tree for table tests:
// null, true, i:42, big:123..., f:<shortest double>, "text" (bytes as they
// are), [a,b], {"k":v}. Different kinds never render alike.
#pragma once

#include <charconv>
#include <string>

#include "json/value.hpp"

namespace tarnwick::json::testing {

inline std::string describe(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::JsonNull: return "null";
    case JsonKind::JsonBool: return value.bool_value() ? "true" : "false";
    case JsonKind::JsonInt: return "i:" + std::to_string(value.int_value());
    case JsonKind::JsonBigInt: return "big:" + std::string(value.big_int_digits());
    case JsonKind::JsonFloat: {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value.float_value()).ptr;
      return "f:" + std::string(buffer, end);
    }
    case JsonKind::JsonString: return '"' + std::string(value.string_value()) + '"';
    case JsonKind::JsonArray: {
      std::string out = "[";
      for (const JsonValue& item : value.items()) {
        if (out.size() > 1) out += ',';
        out += describe(item);
      }
      return out + "]";
    }
    case JsonKind::JsonObject: {
      std::string out = "{";
      for (const JsonMember& member : value.members()) {
        if (out.size() > 1) out += ',';
        out += '"' + std::string(member.key) + "\":" + describe(member.value);
      }
      return out + "}";
    }
  }
  return "?";
}

}  // namespace tarnwick::json::testing
