// `Sample`: a small, neutral value tree — what a witness search builds in the
// core, before the extension turns it into a Python object. It names the
// builtin kinds a Descriptor component can hold, plus a pooled constant (a
// literal's own object, handed back unchanged) and the members of a pooled
// class (which the extension enumerates where the class is an enumeration,
// and otherwise drops). The core never makes Python objects; a Sample is
// plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descr/integers/int_set.hpp"
#include "ir/node.hpp"

namespace tarnwick::descr {

struct Sample {
  enum class Kind : uint8_t { None, Bool, Int, Float, Str, Bytes, List, Tuple, Set, FrozenSet, Dict, Constant, ClassMember };
  Kind kind = Kind::None;
  bool boolean = false;
  Int128 integer = 0;
  double real = 0.0;
  std::string text;           // Str (UTF-8) or Bytes
  std::vector<Sample> items;  // containers; a Dict alternates key, value
  ir::PoolIndex constant = 0;  // Constant: the object; ClassMember: the class

  static Sample of_kind(Kind kind) {
    Sample s;
    s.kind = kind;
    return s;
  }
  static Sample none() { return {}; }
  static Sample of_bool(bool b) {
    Sample s = of_kind(Kind::Bool);
    s.boolean = b;
    return s;
  }
  static Sample of_int(Int128 i) {
    Sample s = of_kind(Kind::Int);
    s.integer = i;
    return s;
  }
  static Sample of_float(double f) {
    Sample s = of_kind(Kind::Float);
    s.real = f;
    return s;
  }
  static Sample of_text(Kind kind, std::string text) {
    Sample s = of_kind(kind);
    s.text = std::move(text);
    return s;
  }
  static Sample container(Kind kind, std::vector<Sample> items = {}) {
    Sample s = of_kind(kind);
    s.items = std::move(items);
    return s;
  }
  static Sample of_constant(ir::PoolIndex index) {
    Sample s = of_kind(Kind::Constant);
    s.constant = index;
    return s;
  }
  friend bool operator==(const Sample&, const Sample&) = default;

  // Stands for each member of the class in turn.
  static Sample member_of(ir::PoolIndex cls) {
    Sample s = of_kind(Kind::ClassMember);
    s.constant = cls;
    return s;
  }
};

}  // namespace tarnwick::descr
