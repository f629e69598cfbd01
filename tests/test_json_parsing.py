"""Parsing JSON documents: what `load` builds, which documents it refuses and
how, and agreement with the standard library's `json` module. Parsing is
reached through the `anything` validator, whose set holds every document's
value, so these tests see the parser alone.

A document reaches Python objects by two routes: a member's through the
native tree (`load`), a non-member's straight from the text, so the check
can explain it. `builder_objects` sees the second route's objects through a
predicate that refuses everything."""

import gc
import json
import math
import struct
import sys
import weakref
from typing import Annotated, Any

import pytest
from hypothesis import HealthCheck, given, settings
from annotated_types import Predicate
from hypothesis import strategies as st

from json_conformance_cases import ACCEPTED, IMPLEMENTATION, REFUSED
from tarnwick import ValidationError, Validator, anything

load = anything.load
is_valid_json = anything.is_valid_json


def builder_objects(document):
    """The objects the non-member route builds for `document`."""
    seen = []
    refuse_all = Validator(Annotated[Any, Predicate(lambda value: seen.append(value) or False)])
    with pytest.raises(ValidationError):
        refuse_all.validate_json(document)
    return seen[-1]


def parsed(document):
    """The value of `document`, the same by both routes."""
    value = load(document)
    assert same_value(builder_objects(document), value)
    return value


def same_value(left, right):
    """Equal values of equal types, floats bit for bit (so -0.0 differs from 0.0)."""
    if type(left) is not type(right):
        return False
    if isinstance(left, float):
        return struct.pack("<d", left) == struct.pack("<d", right)
    if isinstance(left, list):
        return len(left) == len(right) and all(map(same_value, left, right))
    if isinstance(left, dict):
        return list(left) == list(right) and all(same_value(left[k], right[k]) for k in left)
    return left == right


def refusal(document):
    """The json_invalid value text of a refused document."""
    with pytest.raises(ValidationError) as raised:
        load(document)
    assert raised.value.code == "json_invalid" and raised.value.expected == "valid JSON"
    assert is_valid_json(document) is False
    return raised.value.value


@pytest.mark.parametrize("name, document", ACCEPTED, ids=[case[0] for case in ACCEPTED])
def test_every_y_document_is_accepted_as_the_standard_library_reads_it(name, document):
    expected = json.loads(document.decode("utf-8"))
    for data in (document, document.decode("utf-8")):
        assert same_value(parsed(data), expected)
        assert is_valid_json(data) is True


@pytest.mark.parametrize("name, document", REFUSED, ids=[case[0] for case in REFUSED])
def test_every_n_document_is_refused(name, document):
    refusal(document)


@pytest.mark.parametrize("name, document, outcome", IMPLEMENTATION, ids=[case[0] for case in IMPLEMENTATION])
def test_how_each_i_document_is_decided(name, document, outcome):
    if isinstance(outcome, str):
        assert refusal(document).startswith(outcome + " at line ")
    else:
        assert same_value(parsed(document), outcome)
        assert is_valid_json(document) is True


@pytest.mark.parametrize(
    "document, value",
    [
        ("", "EOF while parsing a value at line 1 column 0"),
        ("1 2", "trailing characters at line 1 column 3"),
        ("[1,\n2,\n]", "trailing comma at line 3 column 1"),
        ('{"a": 1\n', "EOF while parsing an object at line 2 column 0"),
        ("[1,\n", "EOF while parsing a value at line 2 column 0"),
        ("[1\n,2 3]", "expected `,` or `]` at line 2 column 4"),
        ("\n\n  nul", "EOF while parsing a value at line 3 column 5"),
        ("[tru\n]", "expected ident at line 2 column 0"),  # at a line feed: the next line
        ('{"a" 1}', "expected `:` at line 1 column 6"),
        ("[1e999]", "number out of range at line 1 column 6"),
        ("-", "EOF while parsing a value at line 1 column 1"),
        ('"\\ud800"', "unexpected end of hex escape at line 1 column 8"),
        ("[" * 201, "recursion limit exceeded at line 1 column 201"),
        # The control character message and its position pass 80 characters.
        ('"\x01"', "control character (\\u0000-\\u001F) found while parsing a string at line 1 column ..."),
    ],
)
def test_invalid_documents_say_what_and_where(document, value):
    assert refusal(document) == value
    assert refusal(document.encode("utf-8")) == value


def test_an_invalid_document_raises_one_root_violation_whatever_fail_fast_says():
    for fail_fast in (False, True):
        with pytest.raises(ValidationError) as raised:
            anything.validate_json("[1,]", fail_fast=fail_fast)
        error = raised.value
        assert str(error) == "expected valid JSON, got trailing comma at line 1 column 4 [json_invalid]"
        assert error.path == () and len(error.errors) == 1


def test_a_lone_surrogate_in_a_str_is_undecodable():
    text = "[1, \ud800]"
    assert refusal(text) == "input string is not valid UTF-8 (contains a lone surrogate)"


@pytest.mark.parametrize("data", [bytearray(b"1"), memoryview(b"1"), 1, None, ["1"]])
def test_only_str_and_bytes_are_json_input(data):
    for method in (anything.validate_json, anything.load):
        with pytest.raises(TypeError, match="^JSON input must be a str or bytes object$"):
            method(data)
    assert anything.is_valid_json(data) is False


def test_subclasses_of_str_and_bytes_are_json_input():
    class Text(str):
        pass

    class Data(bytes):
        pass

    assert load(Text('{"a": [1]}')) == {"a": [1]}
    assert load(Data(b'{"a": [1]}')) == {"a": [1]}


def test_the_built_objects_are_exact_builtins():
    value = parsed('{"s": "x", "u": "\\u00e9\\ud83d\\ude00", "i": -5, "b": 18446744073709551616, '
                 '"f": 1.5, "t": true, "n": null, "l": []}')
    assert value == {"s": "x", "u": "é😀", "i": -5, "b": 18446744073709551616, "f": 1.5, "t": True,
                     "n": None, "l": []}
    assert [type(v) for v in value.values()] == [str, str, int, int, float, bool, type(None), list]
    assert value["t"] is True and value["n"] is None


def test_repeated_keys_are_shared_and_the_later_entry_wins():
    document = '[{"name": 1, "name": 2, "é": 3}, {"name": 4, "é": 5}]'
    for records in (parsed(document), builder_objects(document)):
        assert records == [{"name": 2, "é": 3}, {"name": 4, "é": 5}]
        first, second = (next(iter(r)) for r in records)
        assert first is second  # one str object for the key in every record
    assert list(load('{"b": 1, "a": 2, "b": 3}').items()) == [("b", 3), ("a", 2)]


def test_replaced_containers_are_released_and_the_rest_stay_collectable():
    document = '[{"a": [1, {}], "a": [[2]], "b": {"c": []}, "b": {"c": [3]}}]'
    value = load(document)
    assert value == [{"a": [[2]], "b": {"c": [3]}}]
    class Probe:
        pass

    probe = Probe()
    value[0]["a"][0].append([value, probe])  # a cycle through the parsed objects
    gone = weakref.ref(probe)
    del value, probe
    gc.collect()
    assert gone() is None


@pytest.mark.parametrize("collector_on", [True, False])
@pytest.mark.parametrize("document", ['[{"a": [1]}, {"b": []}]', '[{"a": ["x"]}]', '[{"a": [1]'],
                         ids=["member", "not a member", "not JSON"])
def test_loading_leaves_the_collector_as_it_found_it(document, collector_on):
    """The collector is paused while a document's objects are built, whichever
    route builds them and however the call ends."""
    lists = Validator(list[dict[str, list[int]]])
    (gc.enable if collector_on else gc.disable)()
    try:
        try:
            lists.load(document)
        except ValidationError:
            pass
        assert gc.isenabled() is collector_on
    finally:
        gc.enable()


def test_non_ascii_and_escaped_texts_round_trip():
    texts = ["", "a" * 100, "é" * 70, "\u0000\u001f\"\\/", "\U0010ffff", "mixed é ☃ 😀 text"]
    for text in texts:
        for ensure_ascii in (True, False):
            assert parsed(json.dumps(text, ensure_ascii=ensure_ascii)) == text
            assert parsed(json.dumps({text: text}, ensure_ascii=ensure_ascii)) == {text: text}


class TestIntegersPastTheDigitLimit:
    """Converting a long integer text takes time quadratic in its length, so the
    interpreter refuses texts longer than its int-conversion digit limit, and
    `json.loads` fails on them. The parser does the same, as an invalid
    document: the number is out of range."""

    @pytest.fixture
    def limit(self):
        previous = sys.get_int_max_str_digits()
        sys.set_int_max_str_digits(1000)
        yield 1000
        sys.set_int_max_str_digits(previous)

    def test_up_to_the_limit_integers_are_exact(self, limit):
        for digits in ("9" * limit, "-" + "9" * limit):
            assert parsed(f"[{digits}]") == [int(digits)] == json.loads(f"[{digits}]")
            assert is_valid_json(f"[{digits}]") is True

    def test_past_the_limit_the_document_is_refused_like_json_loads_refuses_it(self, limit):
        for digits in ("9" * (limit + 1), "-" + "9" * (limit + 1)):
            with pytest.raises(ValueError):
                json.loads(f"[{digits}]")
            assert refusal(f"[{digits}]") == f"number out of range at line 1 column {len(digits) + 1}"

    def test_without_a_limit_every_integer_is_exact(self, limit):
        sys.set_int_max_str_digits(0)
        digits = "7" * 5000
        assert parsed(digits) == int(digits)
        assert is_valid_json(digits) is True


# ---- agreement with the standard library on generated documents ----

keys = st.text(max_size=8) | st.sampled_from(["id", "name", "é", ""])
scalars = (
    st.none()
    | st.booleans()
    | st.integers()
    | st.integers(min_value=-(2**200), max_value=2**200)
    | st.floats(allow_nan=False, allow_infinity=False)
    | st.text()
)


def objects(children):
    """Objects written as pair lists, so documents can repeat a key."""
    return st.lists(st.tuples(keys, children), max_size=6).map(lambda pairs: ("object", pairs))


documents_values = st.recursive(scalars, lambda children: st.lists(children, max_size=6) | objects(children),
                                max_leaves=40)


def write(value, ensure_ascii, spaced):
    comma, colon = (", ", ": ") if spaced else (",", ":")
    if isinstance(value, tuple):
        pairs = (json.dumps(k, ensure_ascii=ensure_ascii) + colon + write(v, ensure_ascii, spaced) for k, v in value[1])
        return "{" + comma.join(pairs) + "}"
    if isinstance(value, list):
        return "[" + comma.join(write(v, ensure_ascii, spaced) for v in value) + "]"
    return json.dumps(value, ensure_ascii=ensure_ascii)


@settings(max_examples=300, deadline=None)
@given(documents_values, st.booleans(), st.booleans(), st.booleans())
def test_documents_parse_to_what_json_loads_builds(value, ensure_ascii, spaced, as_bytes):
    text = write(value, ensure_ascii, spaced)
    data = text.encode("utf-8") if as_bytes else text
    assert same_value(parsed(data), json.loads(text))
    assert is_valid_json(data) is True


def json_verdict(data):
    """json.loads' value for `data` (bytes), or None when it refuses it."""
    try:
        return (json.loads(data.decode("utf-8")),)
    except (ValueError, RecursionError):
        return None


class Pairs(list):
    """An object's pairs, repeated keys included."""


def outside_the_shared_grammar(text):
    """Whether json.loads reads something in `text` only its wider grammar
    has: a non-finite float (NaN, Infinity, an overflowing real), a lone
    surrogate from an escape, or nesting past 200. Objects are read as their
    pairs, so a value that a repeated key later replaces still counts."""

    def outside(value, depth):
        if depth > 200:
            return True
        if isinstance(value, float):
            return not math.isfinite(value)
        if isinstance(value, str):
            return any(0xD800 <= ord(c) <= 0xDFFF for c in value)
        if isinstance(value, Pairs):
            return any(outside(k, depth) or outside(v, depth + 1) for k, v in value)
        if isinstance(value, list):
            return any(outside(v, depth + 1) for v in value)
        return False

    return outside(json.loads(text, object_pairs_hook=Pairs), 0)


edits = st.lists(
    st.tuples(st.integers(min_value=0), st.sampled_from(["insert", "delete", "replace"]),
              st.sampled_from(list(b'[]{}:,"\\ 0123456789.eE+-tfnul\n\t\x00\x7f') + [0xC3, 0xA9, 0xFF, 0xED])),
    min_size=1, max_size=3,
)


@settings(max_examples=500, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(documents_values, edits)
def test_edited_documents_get_the_verdict_json_loads_gives(value, changes):
    data = bytearray(write(value, False, True).encode("utf-8"))
    for position, change, byte in changes:
        at = position % (len(data) + 1)
        if change == "insert":
            data[at:at] = bytes([byte])
        elif at < len(data):
            data[at:at + 1] = b"" if change == "delete" else bytes([byte])
    data = bytes(data)
    expected = json_verdict(data)
    try:
        ours = (parsed(data),)
    except ValidationError as error:
        assert error.code == "json_invalid"
        ours = None
    assert is_valid_json(data) is (ours is not None)
    if expected is None:
        assert ours is None
    elif ours is None:
        assert outside_the_shared_grammar(data.decode("utf-8"))
    else:
        assert same_value(ours[0], expected[0])
