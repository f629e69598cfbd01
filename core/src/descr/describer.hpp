// What the descriptor build needs to know about pooled objects, asked through
// one narrow interface so the stage runs without an interpreter: the value of
// a literal constant, and the ancestry and builtin kind of a class. The
// relation Oracle answers these questions in the extension; the C++ tests
// script them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ir/node.hpp"

namespace tarnwick::descr {

// The builtin value classes; also the component numbers of a Descriptor.
enum class KindClass : uint8_t {
  None = 0, Bool = 1, Int = 2, Float = 3, Str = 4, Bytes = 5,
  List = 6, Tuple = 7, Set = 8, FrozenSet = 9, Dict = 10, Unknown = 255,
};

struct ClassDescription {
  uint32_t id = 0;             // stable within one query
  std::vector<uint32_t> mro;   // ids of the class and its ancestors, itself first
  KindClass kind = KindClass::Unknown;  // the builtin class it derives from
  bool builtin_type = false;   // it is that builtin type itself (int, str, ...)
  bool closed = false;         // an enumeration: its instances are exactly its members
  bool derives_from(uint32_t ancestor) const;
  friend bool operator==(const ClassDescription& a, const ClassDescription& b) { return a.id == b.id; }
};

struct ConstantDescription {
  enum class Tag : uint8_t { Unknown, None, Bool, Int, Float, Str, Bytes, Class };
  Tag tag = Tag::Unknown;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0.0;
  std::string bytes;  // UTF-8 text of a str, data of a bytes
  ClassDescription cls;
};

class Describer {
 public:
  virtual ~Describer() = default;
  virtual ConstantDescription describe_constant(ir::PoolIndex index) = 0;
  virtual std::optional<ClassDescription> describe_class(ir::PoolIndex index) = 0;
};

// Three-valued answers of emptiness: empty, inhabited, unknown.
enum class Answer : uint8_t { Empty = 0, Inhabited = 1, Unknown = 2 };

}  // namespace tarnwick::descr
