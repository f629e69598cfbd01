// The two finite numeric-like domains: `NoneSet` (whether None is in the set)
// and `BoolSet` (a mask over False and True). The "other values" component
// reuses `NoneSet` as its unit Atom: present or absent, told apart only by
// guards. Every operation is exact and total.
#pragma once

#include <cstdint>

namespace tarnwick::descr {

struct NoneSet {
  bool present = false;
  static NoneSet universe() { return {true}; }
  bool inhabited() const { return present; }
  NoneSet complement() const { return {!present}; }
  friend NoneSet join(NoneSet a, NoneSet b) { return {a.present || b.present}; }
  friend NoneSet meet(NoneSet a, NoneSet b) { return {a.present && b.present}; }
  friend bool operator==(NoneSet a, NoneSet b) = default;
};

struct BoolSet {
  uint8_t mask = 0;  // bit 0 False, bit 1 True
  static BoolSet universe() { return {3}; }
  bool inhabited() const { return mask != 0; }
  BoolSet complement() const { return {static_cast<uint8_t>(mask ^ 3u)}; }
  friend BoolSet join(BoolSet a, BoolSet b) { return {static_cast<uint8_t>(a.mask | b.mask)}; }
  friend BoolSet meet(BoolSet a, BoolSet b) { return {static_cast<uint8_t>(a.mask & b.mask)}; }
  friend bool operator==(BoolSet a, BoolSet b) = default;
};

}  // namespace tarnwick::descr
