// The options of pattern compilation: Unicode mode (on for text, off for byte
// strings), the nesting limit of the syntax and the size limits of the
// compiled forms and of the matcher's cache. The defaults are the values every
// caller uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::regex {

struct Options {
  bool unicode = true;
  std::uint32_t nest_limit = 250;
  std::size_t nfa_size_limit = 10u << 20;     // bytes of the byte-level NFA
  std::size_t dfa_size_limit = 8'388'608;     // bytes of the DFA and its construction
  std::size_t lazy_dfa_cache_limit = 2u << 20;  // bytes of the matcher's cache of DFA states
};

}  // namespace tarnwick::regex
