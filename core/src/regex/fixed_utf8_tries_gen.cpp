// The build-time tool that writes the fixed UTF-8 tries as a C++ source: for
// each of \d \s \w, the class as the parser makes it under the Unicode flag,
// plain and case-folded, each as is and negated (equal classes once).
// Usage: fixed_utf8_tries_gen OUTPUT.cpp
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "regex/range_set.hpp"
#include "regex/unicode/properties.hpp"
#include "regex/utf8_trie_build.hpp"

namespace tarnwick::regex {
namespace {

struct Named {
  std::string name;
  RangeSet set;
};

bool same(const RangeSet& a, const RangeSet& b) {
  return a.ranges().size() == b.ranges().size() &&
         std::equal(a.ranges().begin(), a.ranges().end(), b.ranges().begin(),
                    [](const ClassRange& x, const ClassRange& y) { return x.lo == y.lo && x.hi == y.hi; });
}

// The Perl classes in every form the parser gives them under the Unicode flag.
std::vector<Named> fixed_classes() {
  std::vector<Named> classes;
  auto add = [&](std::string name, RangeSet set) {
    for (const Named& known : classes) {
      if (same(known.set, set)) return;
    }
    classes.push_back({std::move(name), std::move(set)});
  };
  for (char letter : {'d', 's', 'w'}) {
    RangeSet base = letter == 'd' ? unicode::perl_digit() : letter == 's' ? unicode::perl_space() : unicode::perl_word();
    base.canonicalize();
    for (bool folded : {false, true}) {
      RangeSet set = base;
      if (folded) unicode::fold_unicode(set);
      std::string name = std::string(folded ? "(?i)" : "") + "\\" + letter;
      add(name, set);
      set.negate(unicode::kMaxCodepoint);
      name.back() = static_cast<char>(letter - 'a' + 'A');
      add(name, std::move(set));
    }
  }
  return classes;
}

void write_class(std::FILE* out, std::size_t index, const Named& named) {
  BuiltUtf8Trie built(named.set);
  const Utf8Trie& trie = built.view();
  std::fprintf(out, "// %s: %zu ranges, %zu nodes\n", named.name.c_str(), named.set.ranges().size(), trie.node_count());
  std::fprintf(out, "constexpr ClassRange kRanges%zu[] = {", index);
  std::size_t column = 0;
  for (const ClassRange& r : named.set.ranges()) {
    std::fprintf(out, "%s{0x%X, 0x%X},", column++ % 6 == 0 ? "\n    " : " ", r.lo, r.hi);
  }
  std::fprintf(out, "\n};\nconstexpr Utf8Trie::Edge kEdges%zu[] = {", index);
  column = 0;
  for (const Utf8Trie::Edge& e : trie.edges) {
    std::fprintf(out, "%s{0x%02X, 0x%02X, %s},", column++ % 6 == 0 ? "\n    " : " ", e.lo, e.hi,
                 e.child == Utf8Trie::kLeaf ? "kLeaf" : std::to_string(e.child).c_str());
  }
  std::fprintf(out, "\n};\nconstexpr Utf8Trie::Span kNodes%zu[] = {", index);
  column = 0;
  for (const Utf8Trie::Span& s : trie.edges_of_node) {
    std::fprintf(out, "%s{%u, %u},", column++ % 8 == 0 ? "\n    " : " ", s.begin, s.end);
  }
  std::fprintf(out, "\n};\n\n");
}

int write(const char* path) {
  std::vector<Named> classes = fixed_classes();
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::perror(path);
    return 1;
  }
  std::fprintf(out,
               "// The UTF-8 tries of the fixed Unicode classes. Written at build time by\n"
               "// fixed_utf8_tries_gen; do not edit.\n"
               "#include \"regex/fixed_utf8_tries.hpp\"\n\n"
               "namespace tarnwick::regex {\nnamespace {\n\n"
               "constexpr std::uint32_t kLeaf = Utf8Trie::kLeaf;\n\n");
  for (std::size_t i = 0; i < classes.size(); ++i) write_class(out, i, classes[i]);
  std::fprintf(out, "constexpr FixedUtf8Trie kTries[] = {\n");
  for (std::size_t i = 0; i < classes.size(); ++i) {
    std::fprintf(out, "    {kRanges%zu, {kEdges%zu, kNodes%zu}},\n", i, i, i);
  }
  std::fprintf(out, "};\n\n}  // namespace\n\nconst std::span<const FixedUtf8Trie> kFixedUtf8Tries = kTries;\n\n"
                    "}  // namespace tarnwick::regex\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tarnwick::regex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  return tarnwick::regex::write(argv[1]);
}
