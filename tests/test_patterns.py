"""Pattern markers in Annotated: admission (text, flags, the class-set scan,
compilation of the anchored form), whole-text matching in the walk, the
violation a mismatch records, the repr that rebuilds the validator, and
case-insensitive matching compared with re over every code point with case."""
import array
import json
import re
import shutil
import subprocess
import sys
from typing import Annotated

import pytest
from annotated_types import MinLen

import tarnwick as t

# re warns about the very constructs these tests are about.
pytestmark = pytest.mark.filterwarnings("ignore::FutureWarning")

NOT_TEXT = " cannot constrain a schema: a pattern is matched against text, so write the pattern as a str"
CLASS_SET = (": this is a class-set operator here and a literal character to `re`, so the two read the "
             "pattern as different sets. Escape the characters to mean them literally, or write the "
             "classes out.")


class Marker:
    """A marker shaped like a compiled pattern, for texts `re` itself refuses."""

    def __init__(self, pattern, flags=None):
        self.pattern = pattern
        self.flags = flags


def pattern_validator(pattern, flags=0):
    return t.Validator(Annotated[str, re.compile(pattern, flags)])


@pytest.mark.parametrize(
    "pattern, flags, members, non_members",
    [
        (r"\d+", 0, ["123", "١٢٣"], ["12a", "", "a123"]),
        (r"[a-z]+", 0, ["abc"], ["abc\n", "Abc", "ab1"]),
        ("abc", re.I | re.M, ["ABC", "aBc"], ["abcd"]),
        ("a.b", re.S, ["a\nb"], ["ab"]),
        ("a # comment", re.X, ["a"], ["a # comment", "a "]),
        ("^a$ \n | ^b$", re.M | re.X, ["a", "b"], ["ab", "a\n"]),
        (r"\w+", 0, ["Größenwahn_日本語"], ["a b", "a-b"]),
        (r"[[:alpha:]]+", 0, ["abc"], ["ab1"]),
        (r"[a\-\-b]+", 0, ["a-b"], ["c"]),
        ("a--b", 0, ["a--b"], ["ab"]),
        (r"\A[a-z]+\Z", 0, ["abc"], ["abc\n", ""]),
        (r"(?m)\Aa$\n^b\Z", 0, ["a\nb"], ["a\nb\n"]),
    ],
)
def test_admitted_patterns_match_the_whole_text(pattern, flags, members, non_members):
    v = pattern_validator(pattern, flags)
    for text in members:
        assert v.is_valid(text), text
    for text in non_members:
        assert not v.is_valid(text), text


# Patterns both engines read alike: the answers must agree with re.fullmatch.
SHARED = [r"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}", r"\d{4}-\d{2}-\d{2}", r"(ab|a)*b?", r"\bfoo\b.*",
          r"x(?:y|z){1,3}", r"[^\W\d]+", r"(?i)straße", r"\s*\S+\s*", r"\A[a-z]+\Z", r"(?:b\Z|a)+b?",
          r"(?m)\A(?:\w+$\n?)+\Z", r"(?i)\A[a-z\s]+\Z"]
TEXTS = ["", "a", "ab", "abab", "aab", "foo bar", "foobar", "xyzy", "xyzyz", "Ünïcödé", "a_b", "2024-06-01",
         "john.doe@example.com", "john@x", " word ", "STRASSE", "Straße", "STRAẞE", "foo", "é foo", "ab\n", "a\nb",
         "ab\nb\n", "In\u0130\u0131"]


@pytest.mark.parametrize("pattern", SHARED)
def test_agrees_with_re_fullmatch_on_shared_syntax(pattern):
    v = pattern_validator(pattern)
    compiled = re.compile(pattern)
    for text in TEXTS:
        assert v.is_valid(text) == bool(compiled.fullmatch(text)), text


@pytest.mark.parametrize(
    "marker, text",
    [
        (re.compile("abc", re.I | re.M), "(?im)abc"),
        (re.compile("abc", re.S | re.X), "(?sx)abc"),
        (re.compile("abc", re.U), "abc"),  # the flags without an inline form are ignored
        # A group that opens the pattern is in re's flags too: written once,
        # the flags it lacks joining it.
        (re.compile("(?im)abc"), "(?im)abc"),
        (re.compile("(?mi)abc", re.I), "(?mi)abc"),
        (re.compile("(?x)a b", re.I | re.S), "(?isx)a b"),
        (Marker("(?i)abc", re.M.value), "(?im)abc"),
        (Marker("(?i:a)bc", re.M.value), "(?m)(?i:a)bc"),  # a scoped group sets no flag of the pattern
        (Marker("abc", "not a number"), "abc"),
        (Marker("abc", -1), "abc"),
        (Marker("abc", 2**40), "abc"),
        (Marker("abc", None), "abc"),
        (Marker("abc", True), "abc"),  # True is 1: no letter
    ],
)
def test_flags_become_an_inline_group(marker, text):
    v = t.Validator(Annotated[str, marker])
    assert repr(v) == f"Annotated[str, Regex({text!r})]"


# re.compile moves an inline flag group that opens the pattern into the flags,
# and admission writes each flag once, so patterns with flags rebuild the same
# validator too.
@pytest.mark.parametrize(
    "pattern, flags",
    [
        (r"\d+", 0),
        ("it's", 0),
        ('say "hi"\n', 0),
        ("tab\t|é", 0),
        ("abc", re.I | re.M),
        ("(?i)abc", re.M),
        ("(?s)a.b", 0),
        ("a # comment", re.X),
        ("(?i:a)bc", re.S),
    ],
)
def test_repr_rebuilds_the_validator(pattern, flags):
    v = pattern_validator(pattern, flags)
    namespace = {"Annotated": Annotated, "str": str, "Regex": re.compile}
    assert t.Validator(eval(repr(v), namespace)) == v


@pytest.mark.parametrize(
    "marker, error, message",
    [
        (re.compile(b"abc"), NotImplementedError, "a bytes pattern" + NOT_TEXT),
        (Marker(None), NotImplementedError, "the pattern None" + NOT_TEXT),
        (Marker(12), NotImplementedError, "the pattern 12" + NOT_TEXT),
        (Marker("\ud800"), NotImplementedError, "the pattern '\\ud800'" + NOT_TEXT),
        (re.compile("abc", re.A), NotImplementedError,
         "re.ASCII cannot be carried into this pattern: write the ASCII spellings ([0-9], [A-Za-z0-9_]) instead"),
        (Marker("abc", re.L.value | re.DEBUG.value), NotImplementedError,
         "re.LOCALE cannot be carried into this pattern: a pattern here does not depend on a locale"),
        (Marker("abc", re.DEBUG.value), NotImplementedError,
         "re.DEBUG cannot be carried into this pattern: it asks the other engine to report on itself"),
        (Marker("("), ValueError, 'invalid regular expression "(": unclosed group at position 0'),
        (Marker(r"(a)\1"), ValueError, 'invalid regular expression "(a)\\\\1": backreferences are not supported'
                                       " at position 3"),
        (Marker("a\tb("), ValueError, 'invalid regular expression "a\\tb(": unclosed group at position 3'),
    ],
)
def test_refusals(marker, error, message):
    with pytest.raises(error) as caught:
        t.Validator(Annotated[str, marker])
    assert str(caught.value) == message


# Pasting the anchors around this text would read \A(?:a)|(b)\z: admitted,
# and accepting every text that starts with "a". The parsed pattern is
# anchored instead, so the stray parenthesis is an error.
def test_a_pattern_cannot_escape_its_anchors():
    with pytest.raises(ValueError, match=r'^invalid regular expression "a\)\|\(b": unmatched closing parenthesis'):
        t.Validator(Annotated[str, Marker("a)|(b")])


@pytest.mark.parametrize(
    "pattern, flags, construct, position",
    [
        (r"[a-z&&[aeiou]]", 0, "set intersection", 4),
        (r"[a-z--[aeiou]]", 0, "set difference", 4),
        (r"[ab~~b]", 0, "set symmetric difference", 3),
        (r"ab[c[d]]", 0, "nested set", 4),
        (r"ab[c[d]]", re.I, "nested set", 8),
        (r"é[ü&&x]", 0, "set intersection", 3),  # positions count code points
        (r"[]--a]", 0, "set difference", 2),      # the leading ] is class content
        (r"[^]&&a]", 0, "set intersection", 3),
        (r"[x[]", 0, "nested set", 2),
    ],
)
def test_class_set_scan_refuses_the_first_operator(pattern, flags, construct, position):
    text = pattern if not flags else "(?i)" + pattern
    with pytest.raises(ValueError) as caught:
        t.Validator(Annotated[str, Marker(pattern, flags)])
    quoted = text.replace("\\", "\\\\")
    assert str(caught.value) == f'possible {construct} at position {position} in "{quoted}"' + CLASS_SET


@pytest.mark.parametrize("pattern", [r"[--a]", r"[&&]", r"[[:alpha:]]", r"[\[a]", r"\[[a]", r"[a\-\-b]", r"a&&b", "[a]~~"])
def test_class_set_scan_lets_literal_uses_through(pattern):
    pattern_validator(pattern)


def test_mismatch_quotes_the_pattern_and_follows_the_mode():
    v = t.Validator(Annotated[str, MinLen(2), re.compile("[a-z]+")])
    with pytest.raises(t.ValidationError) as caught:
        v.validate("1")
    assert [(e["code"], e["expected"]) for e in caught.value.errors] == [
        ("too_short", "length >= 2"),
        ("string_pattern_mismatch", 'a string matching "[a-z]+"'),
    ]
    with pytest.raises(t.ValidationError) as caught:
        v.validate("1", fail_fast=True)
    assert [e["code"] for e in caught.value.errors] == ["too_short"]


def test_only_texts_with_utf8_can_match():
    v = pattern_validator(".*")

    class Text(str):
        pass

    assert v.is_valid(Text("abc"))
    assert not v.is_valid(b"abc")
    assert not v.is_valid("a\ud800")


# re misreads a capital letter beyond U+FFFF in a case-insensitive class up to
# some 3.13 release (3.13.0 does, 3.13.5 does not); where it reads it right,
# there is no difference left to check.
RE_MISREADS_ASTRAL_CLASSES = pytest.mark.skipif(
    bool(re.fullmatch("(?i)[\U00010400x]", "\U00010400")), reason="this re reads astral letters in classes right")


# The differences the patterns guide documents, checked against re itself so that the
# table stays true.
@pytest.mark.parametrize(
    "pattern, text, ours",
    [
        pytest.param(r"\B", "", True, marks=pytest.mark.skipif(
            sys.version_info >= (3, 14), reason="re matches \\B on an empty text from 3.14 on")),
        (r"\s", "\x1c", False),
        (r"\S", "\x1c", True),
        (r"e\w", "e\u0301", True),
        (r"\w", "\u00b2", False),
        (r"[[:alpha:]]", "a", True),
        (r"[[:alpha:]]", "a]", False),
        (r"a$\n", "a\n", False),
        *[pytest.param(pattern, text, ours, marks=RE_MISREADS_ASTRAL_CLASSES) for pattern, text, ours in [
            ("(?i)[\U00010400x]", "\U00010400", True),  # a capital letter of the Deseret alphabet
            ("(?i)[\U00010400x]", "\U00010428", True),  # and its lowercase form
            ("(?i)[^\U00010400x]", "\U00010400", False),
            ("(?i)[^\U00010400x]", "\U00010428", False),
        ]],
    ],
)
def test_documented_differences_from_re(pattern, text, ours):
    assert pattern_validator(pattern).is_valid(text) is ours
    assert bool(re.fullmatch(pattern, text)) is not ours


@pytest.mark.parametrize("pattern, hint", [(r"\012", r"octal escapes are not supported; write \x0a"),
                                           (r"\101", r"octal escapes are not supported; write \x41"),
                                           (r"a(?#note)b", "comment"), (r"a++", "possessive"), (r"(?>a)", "atomic")])
def test_refused_where_re_accepts(pattern, hint):
    re.compile(pattern)
    with pytest.raises(ValueError, match=f'^invalid regular expression ".*": .*{re.escape(hint)}'):
        pattern_validator(pattern)


def ecma_262_answers(patterns, texts):
    """Whether each ECMA-262 pattern (with the u flag) finds a match in each
    text, under node; None when node is not installed."""
    if shutil.which("node") is None:
        return None
    script = (
        "let input = ''; process.stdin.on('data', d => input += d); process.stdin.on('end', () => {"
        "const [patterns, texts] = JSON.parse(input);"
        "console.log(JSON.stringify(patterns.map(p => texts.map(s => new RegExp(p, 'u').test(s)))));});"
    )
    run = subprocess.run(["node", "-e", script], input=json.dumps([patterns, texts]), capture_output=True,
                         text=True, check=True)
    return json.loads(run.stdout)


def assert_export_agrees_with_re(patterns, flags, texts):
    """The exported pattern of each validator accepts exactly the texts that
    re.fullmatch accepts: read by re (the export writes only syntax both
    dialects read alike) and, where node is installed, by an ECMA-262 engine."""
    exported = [pattern_validator(p, flags).json_schema()["pattern"] for p in patterns]
    expected = [[bool(re.fullmatch(p, text, flags)) for text in texts] for p in patterns]
    assert [[bool(re.search(e, text)) for text in texts] for e in exported] == expected
    ecma = ecma_262_answers(exported, texts)
    if ecma is not None:
        assert ecma == expected


# \A is the start and \Z the very end of the text, as to re: a common way to
# write a whole-text pattern for re.match or re.search.
ANCHOR_PATTERNS = [r"\A[a-z]+\Z", r"(?:b\Z|a)+b?", r"(?m)\A(?:\w+$\n?)+\Z", r"a\Z\n?|\Ab", r"(?i)\Ai\Z"]
ANCHOR_TEXTS = ["", "a", "ab", "abc", "abc\n", "aab", "ab\nb", "ab\nb\n", "b", "\nb", "a\n", "I", "\u0131", "\u0130"]


def test_text_anchors_mean_what_re_reads_and_export_alike():
    for pattern in ANCHOR_PATTERNS:
        v = pattern_validator(pattern)
        assert [v.is_valid(text) for text in ANCHOR_TEXTS] == [bool(re.fullmatch(pattern, text))
                                                                for text in ANCHOR_TEXTS], pattern
    assert_export_agrees_with_re(ANCHOR_PATTERNS, 0, ANCHOR_TEXTS)
    # The relation decision reads them alike.
    assert pattern_validator(r"\A[a-z]+\Z").is_equivalent(pattern_validator("[a-z]+"))
    assert pattern_validator(r"a\Zb").is_equivalent(t.nothing)


# Case-insensitive matching, compared with re.I over every code point that
# has a case mapping. re.I matches two such code points when the uppercase
# forms of their lowercase forms agree: i, I, dotless ı and dotted İ all give
# "I". Every check runs through re first, so it confirms these classes too.
def ranges_text(points):
    """A class body for the code points of `points` (in order), as ranges."""
    runs = []
    for c in points:
        if runs and ord(c) == ord(runs[-1][1]) + 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    return "".join(re.escape(lo) if lo == hi else f"{re.escape(lo)}-{re.escape(hi)}" for lo, hi in runs)


def without(text, chars):
    """`text` but for `chars`, which occur in it in this order."""
    parts, start = [], 0
    for c in chars:
        at = text.index(c, start)
        parts.append(text[start:at])
        start = at + 1
    return "".join(parts) + text[start:]


class CaseClasses:
    """The code points with a case mapping (in code point order), parted into
    the classes of code points that re.I matches with each other, and the
    (pattern, text) checks built from them."""

    def __init__(self):
        points = array.array("I", range(sys.maxunicode + 1))
        if sys.byteorder == "big":
            points.byteswap()
        self.all_code_points = points.tobytes().decode("utf-32-le", "surrogatepass")
        cased = []
        for start in range(0, len(self.all_code_points), 1024):  # most blocks have no case: skip them whole
            chunk = self.all_code_points[start:start + 1024]
            if chunk.lower() != chunk or chunk.upper() != chunk:
                cased.extend(c for c in chunk if c.lower() != c or c.upper() != c)
        self.cased = "".join(cased)
        members = {}
        for c in self.cased:
            members.setdefault(c.lower()[0].upper(), []).append(c)
        self.classes = ["".join(chars) for chars in members.values()]
        self.class_of = {c: members for members in self.classes for c in members}

    def without(self, chars):
        """The code points with case, but for `chars` (in code point order)."""
        return without(self.cased, chars)

    def literal_checks(self):
        """(pattern, text) pairs that all match under re.I exactly when each
        code point with case matches the members of its class and no other
        code point with case: for every code point p, p+ over the members of
        its class, each run parted from the next by a "#" (no case) that the
        pattern has as well; for every class, the class negated, [^...]+, over
        all code points with case outside it (a code point that matches a
        member of a class is matched by the class)."""
        positive = ("#".join(re.escape(c) + "+" for c in self.cased),
                    "#".join(self.class_of[c] for c in self.cased))
        negative = [(f"[^{re.escape(members)}]+", self.without(members)) for members in self.classes]
        return [positive, *negative]

    def class_checks(self, body):
        """[body]+ over the code points with case that re.I matches with
        [body], [^body]+ over the others."""
        inside = "".join(re.findall(f"[{body}]", self.cased, re.I))
        return [(f"[{body}]+", inside), (f"[^{body}]+", self.without(inside))]

    def rest_check(self):
        """No code point without case matches one with case."""
        scalars = self.all_code_points[:0xD800] + self.all_code_points[0xE000:]  # what a text can hold
        return (f"[^{ranges_text(self.cased)}]+", without(scalars, self.cased))


@pytest.fixture(scope="module")
def case_classes():
    return CaseClasses()


CASE_CLASS_BODIES = ["a-z", "A-Z", "a-zA-Z0-9_", "\u00c0-\u024f", "\u0370-\u03ff\u1f00-\u1fff",
                     "\u0400-\u052f\u1c80-\u1c8f", "\u2100-\u214f", "\U00010400-\U0001044f",
                     "\U0001e900-\U0001e94b", "\u0131\u017f\u00b5\u0345\ufb05"]


def test_case_insensitive_matching_agrees_with_re(case_classes):
    checks = case_classes.literal_checks() + [case_classes.rest_check()]
    for body in CASE_CLASS_BODIES:
        checks += case_classes.class_checks(body)
    for pattern, text in checks:
        assert re.fullmatch(pattern, text, re.I), pattern[:80]  # the classes are re's
    failing = [pattern for pattern, text in checks if not pattern_validator(pattern, re.I).is_valid(text)]
    if failing and failing[0] == checks[0][0]:
        first = [c for c in case_classes.cased
                 if not pattern_validator(re.escape(c) + "+", re.I).is_valid(case_classes.class_of[c])]
        pytest.fail(f"these code points do not match their whole class: {[f'U+{ord(c):04X}' for c in first]}")
    assert not failing, [pattern[:80] for pattern in failing]
    # The relation decision reads the classes alike.
    assert pattern_validator("[a-z]", re.I).is_equivalent(pattern_validator("[a-zA-Z\u0130\u0131\u017f\u212a]"))
    assert pattern_validator("i", re.I).is_equivalent(pattern_validator("\u0130", re.I))


# The export writes the case classes out as ranges: the same checks, for the
# classes with more than two members (the ones that are not a plain pair of
# cases) and the class bodies.
def test_case_insensitive_export_agrees_with_re(case_classes):
    checks = case_classes.literal_checks()[:1]
    checks += [(f"[^{re.escape(members)}]+", case_classes.without(members))
               for members in case_classes.classes if len(members) > 2]
    for body in CASE_CLASS_BODIES:
        checks += case_classes.class_checks(body)
    patterns, texts = zip(*checks)
    assert_export_agrees_with_re(list(patterns), re.I, list(texts))
