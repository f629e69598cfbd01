// Computing the byte classes of an NFA from the boundaries of its ranges.
#include "regex/byte_classes.hpp"

#include <array>

namespace tarnwick::regex {

ByteClasses ByteClasses::of(const Nfa& nfa) {
  // starts[b]: a class begins at byte b. Plain byte stores, not bit sets: a
  // class of \w has over a thousand transitions, and read-modify-write of
  // the same few words would chain every one to the one before.
  std::array<std::uint8_t, 257> starts{};
  auto split = [&](unsigned lo, unsigned hi) {
    starts[lo] = 1;
    starts[hi + 1] = 1;
  };
  for (const NfaTransition& t : nfa.transitions) split(t.lo, t.hi);
  if (nfa.uses(Look::LineStart) || nfa.uses(Look::LineEnd)) split('\n', '\n');
  if (nfa.uses(Look::WordAscii) || nfa.uses(Look::NotWordAscii)) {
    split('0', '9');
    split('A', 'Z');
    split('_', '_');
    split('a', 'z');
  }
  ByteClasses classes;
  int id = -1;
  for (unsigned b = 0; b < 256; ++b) {
    if (b == 0 || starts[b]) {
      ++id;
      classes.representative[static_cast<std::size_t>(id)] = static_cast<std::uint8_t>(b);
    }
    classes.map[b] = static_cast<std::uint8_t>(id);
  }
  classes.count = static_cast<std::uint16_t>(id + 1);
  return classes;
}

}  // namespace tarnwick::regex
