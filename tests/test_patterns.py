"""Pattern markers in Annotated: admission (text, flags, the class-set scan,
compilation of the anchored form), whole-text matching in the walk, the
violation a mismatch records, and the repr that rebuilds the validator."""
import re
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
          r"x(?:y|z){1,3}", r"[^\W\d]+", r"(?i)straße", r"\s*\S+\s*"]
TEXTS = ["", "a", "ab", "abab", "aab", "foo bar", "foobar", "xyzy", "xyzyz", "Ünïcödé", "a_b", "2024-06-01",
         "john.doe@example.com", "john@x", " word ", "STRASSE", "Straße", "STRAẞE", "foo", "é foo"]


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


# The differences the README documents, checked against re itself so that the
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
    ],
)
def test_documented_differences_from_re(pattern, text, ours):
    assert pattern_validator(pattern).is_valid(text) is ours
    assert bool(re.fullmatch(pattern, text)) is not ours


@pytest.mark.parametrize("pattern, hint", [(r"a\Z", r"\Z"), (r"\012", "octal"), (r"\101", "backreference"),
                                           (r"a(?#note)b", "comment"), (r"a++", "possessive"), (r"(?>a)", "atomic")])
def test_refused_where_re_accepts(pattern, hint):
    re.compile(pattern)
    with pytest.raises(ValueError, match=f'^invalid regular expression ".*": .*{re.escape(hint)}'):
        pattern_validator(pattern)
