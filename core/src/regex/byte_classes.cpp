// Computing the byte classes of an NFA from the boundaries of its ranges.
#include "regex/byte_classes.hpp"

#include <bitset>

namespace tarnwick::regex {

ByteClasses ByteClasses::of(const Nfa& nfa) {
  std::bitset<257> starts;  // starts[b]: a class begins at byte b
  auto split = [&](unsigned lo, unsigned hi) {
    starts.set(lo);
    starts.set(hi + 1);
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
    if (b == 0 || starts.test(b)) {
      ++id;
      classes.representative[static_cast<std::size_t>(id)] = static_cast<std::uint8_t>(b);
    }
    classes.map[b] = static_cast<std::uint8_t>(id);
  }
  classes.count = static_cast<std::uint16_t>(id + 1);
  return classes;
}

}  // namespace tarnwick::regex
