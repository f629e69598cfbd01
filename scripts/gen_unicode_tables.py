#!/usr/bin/env python3
"""Generate the Unicode tables of the regular-expression engine.

Reads the Unicode Character Database files installed by Debian's
`unicode-data` package (Unicode 15.0, /usr/share/unicode by default) and writes
C++ sources under core/src/regex/unicode/: general categories, scripts, script
extensions, binary properties, the Perl word class and the classes of code
points that Python's `re` matches with each other under IGNORECASE; ranges are
sorted and named tables keyed by loosely normalised names.

Usage: scripts/gen_unicode_tables.py [UCD_DIR]
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "src", "regex", "unicode")
MAX_CP = 0x10FFFF

# Contributory properties are building blocks of the derived ones; they are
# not meant to be matched on their own.
CONTRIBUTORY = re.compile(r"^Other_")


def normalise(name):
    """Loose name matching: case, spaces, underscores and hyphens are ignored."""
    return re.sub(r"[\s_\-]", "", name).lower()


def data_lines(path):
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def parse_span(text):
    if ".." in text:
        lo, hi = text.split("..")
        return int(lo, 16), int(hi, 16)
    return int(text, 16), int(text, 16)


def to_ranges(points):
    ranges = []
    for cp in sorted(points):
        if ranges and ranges[-1][1] + 1 == cp:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return [tuple(r) for r in ranges]


def spans_to_points(spans):
    points = set()
    for lo, hi in spans:
        points.update(range(lo, hi + 1))
    return points


def read_general_categories(ucd):
    category = {}
    first = None
    for fields in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp, name, gc = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            first = cp
            continue
        if name.endswith(", Last>"):
            for point in range(first, cp + 1):
                category[point] = gc
            continue
        category[cp] = gc
    for cp in range(MAX_CP + 1):
        category.setdefault(cp, "Cn")
    by_value = {}
    for cp, gc in category.items():
        by_value.setdefault(gc, set()).add(cp)
    return by_value


def read_value_aliases(ucd, prop):
    """Map each value's canonical short name to all its names."""
    aliases = {}
    for fields in data_lines(os.path.join(ucd, "PropertyValueAliases.txt")):
        if fields[0] == prop:
            aliases[fields[1]] = fields[1:]
    return aliases


def read_scripts(ucd):
    long_to_short = {names[1]: short for short, names in read_value_aliases(ucd, "sc").items()}
    script_of = {}
    for fields in data_lines(os.path.join(ucd, "Scripts.txt")):
        lo, hi = parse_span(fields[0])
        for cp in range(lo, hi + 1):
            script_of[cp] = long_to_short[fields[1]]
    for cp in range(MAX_CP + 1):
        script_of.setdefault(cp, "Zzzz")
    return script_of


def read_script_extensions(ucd, script_of):
    extensions = {}
    for fields in data_lines(os.path.join(ucd, "ScriptExtensions.txt")):
        lo, hi = parse_span(fields[0])
        for cp in range(lo, hi + 1):
            extensions[cp] = fields[1].split()
    by_value = {}
    for cp in range(MAX_CP + 1):
        for script in extensions.get(cp, [script_of[cp]]):
            by_value.setdefault(script, set()).add(cp)
    return by_value


def read_binary_properties(ucd):
    props = {}
    for filename in ("PropList.txt", "DerivedCoreProperties.txt"):
        for fields in data_lines(os.path.join(ucd, filename)):
            if len(fields) != 2 or CONTRIBUTORY.match(fields[1]):
                continue
            props.setdefault(fields[1], []).append(parse_span(fields[0]))
    return {name: spans_to_points(spans) for name, spans in props.items()}


def read_property_aliases(ucd):
    aliases = {}
    for fields in data_lines(os.path.join(ucd, "PropertyAliases.txt")):
        aliases[fields[1]] = fields
    return aliases


def read_case_mappings(ucd):
    """The full lowercase and uppercase mappings, as tuples of code points:
    the unconditional ones of SpecialCasing.txt, else the simple ones of
    UnicodeData.txt. Python's `str.lower` and `str.upper` read the same, and
    `re` the first code point of each."""
    simple_lower, simple_upper = {}, {}
    for fields in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(fields[0], 16)
        if fields[12]:
            simple_upper[cp] = int(fields[12], 16)
        if fields[13]:
            simple_lower[cp] = int(fields[13], 16)
    full_lower, full_upper = {}, {}
    for fields in data_lines(os.path.join(ucd, "SpecialCasing.txt")):
        if len(fields) > 4 and fields[4]:
            continue  # conditional on language or context
        cp = int(fields[0], 16)
        full_lower[cp] = tuple(int(x, 16) for x in fields[1].split())
        full_upper[cp] = tuple(int(x, 16) for x in fields[3].split())
    for cp, lower in simple_lower.items():
        full_lower.setdefault(cp, (lower,))
    for cp, upper in simple_upper.items():
        full_upper.setdefault(cp, (upper,))
    return full_lower, full_upper


def read_case_classes(ucd):
    """The classes of code points that Python's `re` matches with each other
    under IGNORECASE, as (code point, other member) pairs.

    `re` compares lowercase forms (the first code point of the full lowercase
    mapping) and, on top of that, treats as equal the lowercase forms of code
    points with the same full uppercase mapping (its table of extra cases:
    i and dotless i, s and long s, the Greek symbol variants, ...). A code
    point without case (equal to both its lowercase and uppercase first code
    points) matches only itself."""
    full_lower, full_upper = read_case_mappings(ucd)

    def lower(cp):
        return full_lower.get(cp, (cp,))[0]

    def cased(cp):
        return lower(cp) != cp or full_upper.get(cp, (cp,))[0] != cp

    lowers_of_upper = {}
    for cp in range(MAX_CP + 1):
        mapped = full_lower.get(cp, (cp,))
        if len(mapped) == 1:
            lowers_of_upper.setdefault(full_upper.get(cp, (cp,)), set()).add(mapped[0])
    same_upper = {}
    for lowers in lowers_of_upper.values():
        if len(lowers) < 2:
            continue
        for cp in lowers:
            if cp in same_upper:
                raise SystemExit(f"U+{cp:04X} is the lowercase form of two uppercase forms")
            same_upper[cp] = min(lowers)
    classes = {}
    for cp in range(MAX_CP + 1):
        if cased(cp):
            lowered = lower(cp)
            # A lowercase form without case would match the code points that
            # lower to it inside a class but not as a literal: no class could
            # say that.
            if not cased(lowered):
                raise SystemExit(f"U+{lowered:04X} is a lowercase form without case")
            classes.setdefault(same_upper.get(lowered, lowered), set()).add(cp)
    pairs = []
    for group in classes.values():
        for a in group:
            pairs.extend((a, b) for b in group if b != a)
    return sorted(pairs)


class Writer:
    """Collects range arrays and named tables into one C++ source file."""

    def __init__(self, filename, what):
        self.filename = filename
        self.what = what
        self.arrays = []
        self.array_names = {}

    def ranges(self, ranges):
        key = tuple(ranges)
        if key not in self.array_names:
            name = f"kRanges{len(self.arrays)}"
            self.array_names[key] = name
            self.arrays.append((name, ranges))
        return self.array_names[key]

    def header(self):
        return (
            f"// {self.what}\n"
            "// Generated by scripts/gen_unicode_tables.py from the Unicode Character\n"
            "// Database (Debian unicode-data, Unicode 15.0); do not edit by hand.\n"
            '#include "regex/unicode/tables.hpp"\n\n'
            "namespace tarnwick::regex::unicode {\nnamespace {\n\n"
        )

    def array_source(self):
        out = []
        for name, ranges in self.arrays:
            out.append(f"constexpr CodepointRange {name}[] = {{\n")
            row = []
            for lo, hi in ranges:
                row.append(f"{{0x{lo:X}, 0x{hi:X}}}")
                if len(row) == 6:
                    out.append("    " + ", ".join(row) + ",\n")
                    row = []
            if row:
                out.append("    " + ", ".join(row) + ",\n")
            out.append("};\n")
        return "".join(out)

    def write(self, body):
        with open(os.path.join(OUT, self.filename), "w", encoding="utf-8") as handle:
            handle.write(self.header())
            handle.write(self.array_source())
            handle.write("\n" + body)


def named_table(writer, table_name, entries):
    """entries: list of (names, ranges); every name becomes a sorted key."""
    keyed = {}
    for names, ranges in entries:
        array = writer.ranges(ranges)
        for name in names:
            key = normalise(name)
            if keyed.get(key, array) != array:
                raise SystemExit(f"{table_name}: conflicting alias {name}")
            keyed[key] = array
    body = [f"constexpr NamedRanges {table_name}Entries[] = {{\n"]
    for key in sorted(keyed):
        body.append(f'    {{"{key}", {keyed[key]}}},\n')
    body.append("};\n\n}  // namespace\n\n")
    body.append(f"constinit const std::span<const NamedRanges> {table_name}{{{table_name}Entries}};\n")
    return "".join(body)


GC_GROUPS = {
    "L": ["Lu", "Ll", "Lt", "Lm", "Lo"],
    "LC": ["Lu", "Ll", "Lt"],
    "M": ["Mn", "Mc", "Me"],
    "N": ["Nd", "Nl", "No"],
    "P": ["Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po"],
    "S": ["Sm", "Sc", "Sk", "So"],
    "Z": ["Zs", "Zl", "Zp"],
    "C": ["Cc", "Cf", "Cs", "Co", "Cn"],
}


def write_general_categories(ucd, by_value):
    writer = Writer("general_category_table.cpp", "General category values and their groups.")
    entries = []
    for short, names in sorted(read_value_aliases(ucd, "gc").items()):
        points = set()
        for member in GC_GROUPS.get(short, [short]):
            points |= by_value.get(member, set())
        entries.append((names, to_ranges(points)))
    writer.write(named_table(writer, "kGeneralCategories", entries) + "\n}  // namespace tarnwick::regex::unicode\n")


def write_scripts(ucd, script_of, extensions):
    aliases = read_value_aliases(ucd, "sc")
    by_script = {}
    for cp, script in script_of.items():
        by_script.setdefault(script, set()).add(cp)
    for filename, table, what, source in (
        ("script_table.cpp", "kScripts", "Script values.", by_script),
        ("script_extension_table.cpp", "kScriptExtensions", "Script_Extensions values.", extensions),
    ):
        writer = Writer(filename, what)
        entries = [(aliases[short], to_ranges(points)) for short, points in sorted(source.items())]
        writer.write(named_table(writer, table, entries) + "\n}  // namespace tarnwick::regex::unicode\n")


def write_binary_properties(ucd, props):
    aliases = read_property_aliases(ucd)
    writer = Writer("binary_property_table.cpp", "Binary properties.")
    entries = [(aliases.get(name, [name]), to_ranges(points)) for name, points in sorted(props.items())]
    writer.write(named_table(writer, "kBinaryProperties", entries) + "\n}  // namespace tarnwick::regex::unicode\n")


def write_perl_word(gc, props):
    word = set(props["Alphabetic"]) | props["Join_Control"] | gc["Nd"] | gc["Pc"]
    for mark in GC_GROUPS["M"]:
        word |= gc.get(mark, set())
    writer = Writer("perl_word_table.cpp", "The Unicode word class of \\w and \\b.")
    array = writer.ranges(to_ranges(word))
    writer.write(
        "}  // namespace\n\n"
        f"constinit const std::span<const CodepointRange> kPerlWord{{{array}}};\n\n"
        "}  // namespace tarnwick::regex::unicode\n"
    )


def write_case_folding(ucd):
    pairs = read_case_classes(ucd)
    writer = Writer("case_folding_table.cpp", "Case-insensitive classes of Python's re as (code point, other member) pairs.")
    body = ["constexpr FoldPair kFoldPairEntries[] = {\n"]
    for i in range(0, len(pairs), 6):
        body.append("    " + ", ".join(f"{{0x{a:X}, 0x{b:X}}}" for a, b in pairs[i : i + 6]) + ",\n")
    body.append("};\n\n}  // namespace\n\n")
    body.append("constinit const std::span<const FoldPair> kCaseFoldPairs{kFoldPairEntries};\n\n")
    body.append("}  // namespace tarnwick::regex::unicode\n")
    writer.write("".join(body))


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    with open(os.path.join(ucd, "PropertyValueAliases.txt"), encoding="utf-8") as handle:
        version = handle.readline()
    if "15.0" not in version:
        raise SystemExit(f"expected the Unicode 15.0 database, found: {version.strip()}")
    gc = read_general_categories(ucd)
    script_of = read_scripts(ucd)
    props = read_binary_properties(ucd)
    write_general_categories(ucd, gc)
    write_scripts(ucd, script_of, read_script_extensions(ucd, script_of))
    write_binary_properties(ucd, props)
    write_perl_word(gc, props)
    write_case_folding(ucd)


if __name__ == "__main__":
    main()
