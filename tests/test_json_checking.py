"""Checking JSON documents: load (parse to Python objects, then the walk),
is_valid_json (the walk over the native tree) and validate_json (the native
walk for members, the objects' walk to explain the others), with the
contract binding them: for every validator v and document d,
`v.is_valid_json(d)` is whether `v.validate_json(d)` and `v.load(d)` return,
which is `v.is_valid(json.loads(d))` wherever the standard library reads d
the same."""

import collections.abc as abc
import dataclasses
import json
import numbers
import re
import typing
from typing import Annotated, Any, Literal, NotRequired, TypedDict

import pytest
from annotated_types import Ge, Gt, Le, MaxLen, MinLen, MultipleOf, Predicate
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnwick as t
from tarnwick import ValidationError, Validator, complement, union


def json_failure(validator, document, **options):
    with pytest.raises(ValidationError) as raised:
        validator.validate_json(document, **options)
    return raised.value


def test_load_returns_the_checked_document():
    assert Validator(int).load("1") == 1
    assert Validator(int).validate_json("1") is None
    records = Validator(list[{"id": int, "tags": list[str]}]).load(b'[{"id": 1, "tags": ["a"]}]')
    assert records == [{"id": 1, "tags": ["a"]}]


def test_a_non_member_document_raises_what_validate_raises_on_its_value():
    v = Validator(list[{"id": int, "name?": str}])
    document = '[{"id": 1}, {"id": "2", "name": 3}, {}]'
    with pytest.raises(ValidationError) as expected:
        v.validate(json.loads(document))
    for fail_fast in (False, True):
        with pytest.raises(ValidationError) as expected:
            v.validate(json.loads(document), fail_fast=fail_fast)
        for method in (v.validate_json, v.load):
            with pytest.raises(ValidationError) as raised:
                method(document, fail_fast=fail_fast)
            assert raised.value.errors == expected.value.errors
            assert str(raised.value) == str(expected.value)
    assert len(json_failure(v, document).errors) == 3
    assert len(json_failure(v, document, fail_fast=True).errors) == 1


@pytest.mark.parametrize(
    "spec, document, code",
    [
        (int, "1.0", "int_type"),  # a token with a fraction is a float
        (tuple[int, ...], "[1]", "tuple_type"),  # an array is a list
        (dict[str, int], '{"a": 1, "a": "x"}', "int_type"),  # the later entry wins
        (bytes, '"x"', "bytes_type"),
        (set[int], "[1]", "set_type"),
    ],
)
def test_json_values_are_the_builtins_json_loads_makes(spec, document, code):
    v = Validator(spec)
    assert json_failure(v, document).code == code
    assert v.is_valid_json(document) is False


def test_the_invalid_document_error():
    error = json_failure(Validator(int), "1 2")
    assert (error.code, error.expected, error.value, error.path) == (
        "json_invalid", "valid JSON", "trailing characters at line 1 column 3", ())
    assert Validator(int).is_valid_json("1 2") is False


@typing.runtime_checkable
class HasReal(typing.Protocol):
    real: int


TREE = t.recursive(lambda tree: {"value": int, "children": list[tree]})
DEEP_TREE = '{"value": 0, "children": [' * 60 + '{"value": 0, "children": []}' + "]}" * 60
JSON = t.recursive(lambda j: None | bool | int | float | str | list[j] | dict[str, j])

# (spec, document, member) — read on the native tree exactly as on the
# objects json.loads builds.
MEMBERSHIP = [
    (int, "true", True),
    (bool, "1", False),
    (float, "1", False),
    (float, "1.0", True),
    (int, "123456789012345678901234567890", True),
    (str, '"x"', True),
    (None, "null", True),
    (Any, '{"a": [1, null]}', True),
    (list[int], "[1, 2, true]", True),
    (list[int], "[1, 2.0]", False),
    (list[Any], "[]", True),
    (tuple[int, ...], "[1]", False),
    (tuple[()], "[]", False),
    # records: the direct path (closed, or open to any other str key)
    ({"a": int}, '{"a": "x", "a": 1}', True),
    ({"a": int}, '{"a": 1, "a": "x"}', False),
    ({"a": int}, '{"a": 1, "b": 2}', False),
    ({"a": int, str: Any}, '{"a": 1, "b": 2}', True),
    ({"a": int, str: Any}, '{"b": 2}', False),
    ({"a": int, "b?": str}, '{"a": 1}', True),
    ({"a": int, "b?": str}, '{"b": "x", "a": 1, "b": 2}', False),
    ({f"f{i}": int for i in range(20)}, json.dumps({f"f{i}": i for i in range(20)}), True),
    ({f"f{i}": int for i in range(20)}, json.dumps({f"f{i}": i for i in range(19)}), False),
    # mappings and mixtures: the general path
    (dict[str, int], '{"a": "x", "a": 1}', True),
    (dict[str, int], '{"a": 1, "a": "x"}', False),
    (dict[str, int], "{}", True),
    (dict[str, int], "[]", False),
    (dict[Literal["x", "y"], int], '{"x": 1, "y": 2}', True),
    (dict[Literal["x", "y"], int], '{"x": 1, "z": 2}', False),
    ({"a": int, str: int}, '{"a": 1, "b": 2, "b": "x"}', False),
    ({"a": int, str: int}, '{"a": 1, "b": "x", "b": 2}', True),
    ({"a": int, Literal["x", "y"]: str}, '{"a": 1, "x": "s"}', True),
    ({"a": int, Literal["x", "y"]: str}, '{"a": 1, "z": "s"}', False),
    # more than 8 pairs: undeclared keys gathered by key first
    (dict[str, int], json.dumps({str(i): i for i in range(12)})[:-1] + ', "3": "x", "3": 7}', True),
    (dict[str, int], json.dumps({str(i): i for i in range(12)})[:-1] + ', "3": 7, "3": "x"}', False),
    ({"a": int, Literal["x", "y"]: int}, '{"a": 1' + ', "x": "s"' * 5 + ', "y": 1' * 5 + ', "x": 2}', True),
    # many fields with a typed catch-all: each declared name and each other key on its last pair
    ({**{f"f{i}": int for i in range(40)}, str: str},
     json.dumps({f"f{i}": i for i in range(40)})[:-1] + ', "f3": "x", "z": 1, "f3": 3, "z": "s"}', True),
    ({**{f"f{i}": int for i in range(40)}, str: str},
     json.dumps({f"f{i}": i for i in range(40)})[:-1] + ', "z": "s", "f39": "x"}', False),
    ({**{f"f{i}": int for i in range(40)}, str: str},
     json.dumps({f"f{i}": i for i in range(39)})[:-1] + ', "z": "s"}', False),
    # decided while scanning: unions of scalars and of one shape per container kind, recursion
    ({"a": int | None, "b": list[str] | None}, '{"a": null, "b": ["x"]}', True),
    ({"a": int | None, "b": list[str] | None}, '{"a": 1.5, "b": null}', False),
    ({"a": int | None, "b": list[str] | None}, '{"b": null}', False),
    ({"a": union({"b": bool}, None)}, '{"a": {"b": true}}', True),
    ({"a": union({"b": bool}, None)}, '{"a": {"b": 1}}', False),
    (list[Any], "[[[[{}]]], 1e5, \"x\", {\"k\": [null]}]", True),
    (TREE, '{"value": 1, "children": [{"value": 2, "children": []}]}', True),
    (TREE, '{"value": 1, "children": [{"value": "2", "children": []}]}', False),
    (TREE, '{"value": 1, "children": [{"value": 2}]}', False),
    (TREE, DEEP_TREE, True),  # deeper than the scan decides: the tree walk answers
    (JSON, '{"a": [1, 2.5, null, {"b": "c"}], "d": true}', True),
    (JSON, "[" * 100 + "]" * 100, True),
    (list[Any], "[" * 199 + "]" * 199, True),
    (list[int], "[" * 40 + "]" * 40, False),
    # scalars the scan hands to the walk, refined lists, a union's second shape
    (list[Annotated[int, Gt(0)]], "[1, 2, true]", True),
    (list[Annotated[int, Gt(0)]], "[1, 2, 0]", False),
    (list[Annotated[int, Gt(0)] | None], "[1, null]", True),
    ({"s": Literal["a", "b"], "n?": Literal[1, 2]}, '{"s": "\\u0062", "n": 2}', True),
    ({"s": Literal["a", "b"], "n?": Literal[1, 2]}, '{"s": "b", "n": true}', False),
    ({"s": Literal["a", "b"], "n?": Literal[1, 2]}, '{"s": "c"}', False),
    ({"t": Annotated[list[int], MinLen(2)] | None}, '{"t": [1, 2]}', True),
    ({"t": Annotated[list[int], MinLen(2)] | None}, '{"t": [1]}', False),
    ({"t": Annotated[list[int], MinLen(2)] | None}, '{"t": null}', True),
    (union({"a": int}, {"b": str}), '{"b": "x"}', True),
    (union({"a": int}, {"b": str}), '{"b": 1}', False),
    (union(list[int], list[str]), '["x"]', True),
    (complement(list[str]), "[1]", True),
    (Annotated[dict[str, int], MinLen(2)], '{"a": 1, "a": 2}', False),
    # leaves that need a Python object
    (Literal["a", 1], '"a"', True),
    (Literal["a", 1], "1", True),
    (Literal[1], "true", False),  # the literal's exact type is int
    (Literal[1], "1.0", False),
    (list[Literal["a", "b"]], '["a", "b", "c"]', False),
    (Annotated[int, Gt(0)], "5", True),
    (Annotated[int, Gt(0)], "0", False),
    (Annotated[list[int], MinLen(2)], "[1, 2]", True),
    (Annotated[list[int], MinLen(2)], "[1]", False),
    (Annotated[str, Predicate(str.isupper)], '"AB"', True),
    (Annotated[str, Predicate(str.isupper)], '"ab"', False),
    (abc.Sequence, "[1, 2]", True),  # isinstance on the list the array denotes
    (abc.Sequence, '{"a": 1}', False),
    (numbers.Number, "1.5", True),
    (HasReal, "7", True),  # attributes read on the int the token denotes
    (HasReal, '"7"', False),
    # set operators
    (int | str, '"x"', True),
    (union(list[int], dict[str, str]), '{"a": "b"}', True),
    (complement(int), "1.5", True),
    (complement(int), "true", False),
]


@pytest.mark.parametrize("spec, document, member", MEMBERSHIP)
def test_the_two_routes_and_the_object_walk_agree(spec, document, member):
    v = Validator(spec)
    assert v.is_valid_json(document) is member
    assert v.is_valid_json(document.encode()) is member
    assert v.is_valid(json.loads(document)) is member
    if member:
        assert v.load(document) == json.loads(document)
    else:
        with pytest.raises(ValidationError):
            v.validate_json(document)


# ---- number tokens: decided by their syntax, converted only when a check needs the value ----

INT64_EDGES = ["9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
               "-9223372036854775807", "18446744073709551616", "99999999999999999999"]
NUMBER_TOKENS = [
    "0", "-0", "1", "-1", "0.0", "-0.0", "1.0", "1e2", "1E2", "1e-2", "-1.5E+3", "100", "1E40",
    "123456789012345678901234567890", "-123456789012345678901234567890", "1e-400", "-1e-400",
    "1.7976931348623157e308", "179769313486231570000" + "0" * 288 + ".0", "4.9406564584124654e-324",
    "0.1000000000000000055511151231257827021181583404541015625", "123456789012345678901234567890.5",
    *INT64_EDGES,
    # digit runs of every length around the eight-digit reads and the 19 kept digits
    *(digits for n in range(1, 26) for digits in ("9" * n, "1" + "0" * (n - 1), "-" + "12345678901234567890123456"[:n])),
    *(f"0.{'3' * n}" for n in range(1, 26)), *(f"{'7' * n}.{'1' * n}e-{n}" for n in range(1, 26)),
]
NUMBER_VALIDATORS = [
    Any, int, float, bool, int | float, Literal[0], Literal[0.0], Literal[100.0], Literal[-9223372036854775808],
    Annotated[float, Ge(0)], Annotated[int, Ge(-(2**63)), Le(2**63 - 1)], Annotated[float, MultipleOf(0.5)],
    Annotated[int, MultipleOf(3)], list[float], list[int], list[object],
]


@pytest.mark.parametrize("token", NUMBER_TOKENS)
def test_number_tokens_are_read_as_json_loads_reads_them(token):
    # alone (the token ends the input) and among others (more text follows it)
    for document in (token, f"[{token}, {token}, 1.5, 2]", f'{{"n": {token}, "m": [{token}]}}'):
        expected = json.loads(document)
        loaded = Validator(Any).load(document)
        assert repr(loaded) == repr(expected), document
        for spec in NUMBER_VALIDATORS:
            v = Validator(spec)
            member = v.is_valid(expected)
            assert v.is_valid_json(document) is member, (spec, document)
            assert returns(v.validate_json, document) is member, (spec, document)


@pytest.mark.parametrize("token", ["1E400", "-1e400", "1.7976931348623159e308", "1" + "0" * 309 + ".0", "1e99999999999"])
def test_numbers_beyond_the_largest_float_make_the_document_invalid(token):
    for document in (token, f"[1.5, {token}, 2.5]"):
        for spec in (Any, float, list[float], object):
            assert Validator(spec).is_valid_json(document) is False
        failure = json_failure(Validator(Any), document)
        assert failure.code == "json_invalid" and failure.value.startswith("number out of range")


# ---- string tokens: checked without decoding, decoded where a check needs the text ----

STRING_TEXTS = [
    "", "plain", "é", "東京", "😀", "a\"b\\c/d\b\f\n\r\t", "\x00\x1f\x7f\x80\u07ff\u0800\uffff\U00010000\U0010ffff",
    "x" * 15 + "é", "x" * 16 + "東", "x" * 14 + "😀" + "y" * 20, "東京の天気は晴れです" * 3, "naïve café 😀🎉 " * 5,
    "русский текст 👍🏽" * 4, "\u0101\u0102\x7f\u0103😀\u0104", "A\u0100" * 9,
]
STRING_VALIDATORS = [
    str, Any, object, list[str], Literal["東京", "a\"b"], str | int, Annotated[str, MinLen(5)], Annotated[str, MaxLen(5)],
    Annotated[str, re.compile(r"[^\W\d]+")], Annotated[str, Predicate(str.isascii)], dict[Literal["é\n"], int],
]


def written(text):
    """The document for `text` as raw UTF-8 and with every non-ASCII character escaped."""
    return [json.dumps(text, ensure_ascii=False), json.dumps(text, ensure_ascii=True)]


@pytest.mark.parametrize("text", STRING_TEXTS + ["東京", "a\"b"])
def test_string_tokens_are_read_as_json_loads_reads_them(text):
    for document in [*written(text), *("[" + d + ", " + d + "]" for d in written(text)),
                     *('{"é\\n": 1, "k": ' + d + "}" for d in written(text))]:
        expected = json.loads(document)
        assert Validator(Any).load(document) == expected, document
        for spec in STRING_VALIDATORS:
            v = Validator(spec)
            member = v.is_valid(expected)
            assert v.is_valid_json(document) is member, (spec, document)
            assert returns(v.validate_json, document) is member, (spec, document)


@pytest.mark.parametrize("document", [
    '"\\udc00"', '"abc\\udc00"', '"\\ud800x"', '"\\ud800\\u0041"', '"' + "x" * 20 + '\\ud83d"',
    b'"' + b"x" * 20 + b"\xed\xa0\x80" + b"y" * 20 + b'"', b'"' + "東".encode() * 9 + b"\xe6\x9d" + b'"',
    b'"\\n' + b"x" * 30 + b"\xc0\xaf" + b'"', '"\\u12g4"', '"' + "é" * 20 + '\\q"',
    # Breaks in a run of escapes, which is read a run at a time.
    *('"' + "\\u0442" * 5 + broken + "\\u0442" * 3 + '"' for broken in
      ("\\u04g5", "\\u0g45", "\\ud800\\u0041", "\\ud800 ", "\\udc00", "\\ud83d\\ud83d", "\\u044\"")),
    '"' + "\\u0442" * 5 + "\\u04", '"' + "\\u0442" * 5 + "\\ud83d\\ude0",
])
def test_malformed_strings_make_the_document_invalid_for_every_schema(document):
    for spec in (str, Any, Annotated[str, MinLen(1)], Literal["x"]):
        assert Validator(spec).is_valid_json(document) is False
    assert json_failure(Validator(str), document).code == "json_invalid"


def test_records_whose_objects_change_key_order_and_shape_are_read_by_their_names():
    # Key order learned from one object must never decide another: each
    # object below spells its keys in another order, drops an optional key,
    # repeats one, nests records of other types (more than are remembered at
    # once) or names a key the record does not declare.
    import random

    inner = [{f"k{j}": int, f"o{j}?": str} for j in range(12)]
    spec = list[{"id": int, "name": str, "email?": str, "tags": list[str], "inner": union(*inner), "z?": int}]
    rng = random.Random(7)
    for _ in range(60):
        objects = []
        for _ in range(rng.randrange(1, 8)):
            j = rng.randrange(12)
            pairs = [("id", rng.choice([1, "1"])), ("name", "n"), ("tags", ["t"]),
                     ("inner", dict([(f"k{j}", 1)] + [(f"o{j}", rng.choice(["s", 2]))] * rng.randrange(2)))]
            if rng.random() < 0.5:
                pairs.append(("email", rng.choice(["e", None])))
            if rng.random() < 0.2:
                pairs.append((rng.choice(["id", "z", "extra"]), rng.choice([3, "x"])))
            rng.shuffle(pairs)
            objects.append(pairs)
        document = "[" + ", ".join("{" + ", ".join(json.dumps(k) + ": " + json.dumps(v) for k, v in o) + "}"
                                   for o in objects) + "]"
        v = Validator(spec)
        assert v.is_valid_json(document) is v.is_valid(json.loads(document)), document


@dataclasses.dataclass
class Point:
    x: int


class User(TypedDict):
    id: int
    email: NotRequired[str]


def test_classes_read_their_documents_as_objects():
    assert Validator(User).is_valid_json('{"id": 1, "email": "a@b"}')
    assert not Validator(User).is_valid_json('{"email": "a@b"}')
    assert not Validator(Point).is_valid_json('{"x": 1}')  # a dict is no Point


def test_a_fatal_signal_from_a_check_on_a_leaf_propagates():
    def interrupt(value):
        raise KeyboardInterrupt

    def ordinary(value):
        raise ValueError

    assert Validator(Annotated[list[int], Predicate(ordinary)]).is_valid_json("[1]") is False
    assert Validator(list[Annotated[int, Predicate(ordinary)]]).is_valid_json("[1]") is False
    for document in ("[1]", '{"a": [1]}'):
        v = Validator(Annotated[list[int], Predicate(interrupt)] | dict[str, Annotated[list[int], Predicate(interrupt)]])
        with pytest.raises(KeyboardInterrupt):
            v.is_valid_json(document)
        with pytest.raises(KeyboardInterrupt):
            v.validate_json(document)
    # a scalar checked while the document is scanned
    for document in ("[1]", '{"a": [2, 1]}'):
        v = Validator(list[Annotated[int, Predicate(interrupt)]] | dict[str, list[Annotated[int, Gt(1), Predicate(interrupt)]]])
        with pytest.raises(KeyboardInterrupt):
            v.is_valid_json(document)
        with pytest.raises(KeyboardInterrupt):
            v.validate_json(document)


def test_each_leaf_of_a_member_document_is_checked_once():
    seen = []
    v = Validator({"a": list[Annotated[int, Predicate(lambda n: seen.append(n) or n > 0)]], "b?": str})
    assert v.is_valid_json('{"a": [3, 1, 2], "b": "x"}') is True
    assert seen == [3, 1, 2]


def test_argument_binding():
    v = Validator(int)
    with pytest.raises(TypeError):
        v.validate_json("1", True)
    with pytest.raises(TypeError, match="'fail_fast' must be bool"):
        v.load("1", fail_fast=1)
    with pytest.raises(TypeError, match="missing required argument 'data'"):
        v.validate_json()
    with pytest.raises(TypeError, match="unexpected keyword argument 'strict'"):
        v.load("1", strict=True)
    with pytest.raises(TypeError):
        v.validate_json(data="1")
    with pytest.raises(TypeError):
        v.is_valid_json()
    assert v.load("1", fail_fast=True) == 1


@pytest.mark.parametrize(
    "method, first_line, signature",
    [
        ("validate_json", "Validate a JSON document, parsing it in the native layer.",
         "($self, data, /, *, fail_fast=False)"),
        ("load", "Validate a JSON document and return the parsed value.", "($self, data, /, *, fail_fast=False)"),
        ("is_valid_json", "Whether a JSON document parses and is a member of the schema's set.",
         "($self, data, /)"),
    ],
)
def test_signatures_and_docstrings(method, first_line, signature):
    function = getattr(Validator, method)
    assert function.__text_signature__ == signature
    assert function.__doc__.splitlines()[0] == first_line


# ---- the contract, on generated documents ----

VALIDATORS = [
    Validator(spec)
    for spec in [
        Any, int, float, str, bool, None, int | None, list[int], list[str | int],
        dict[str, int], dict[str, list[float]], {"id": int, "name?": str},
        {"id": int, "tags": list[str], str: Any}, {"id": int, Literal["a", "b"]: int},
        list[{"id": int, "name?": str}], Literal[1, "a", True, None], Annotated[int, Gt(0)],
        Annotated[list[int], MinLen(1)], tuple[int, ...], complement(list[int]),
        {"a": int | None, "b?": list[str] | None, "c?": union({"x": bool}, None)}, list[Any] | float, TREE, JSON,
        {"id": Annotated[int, Ge(0)], "name?": Literal["a", "b"], "tags?": Annotated[list[str], MaxLen(2)]},
        union({"id": int}, {"name": str}, list[int], list[str | None]),
    ]
]

keys = st.sampled_from(["id", "name", "tags", "a", "b", "x", "é"])
leaves = st.none() | st.booleans() | st.integers(-3, 3) | st.integers() | st.floats(allow_nan=False,
    allow_infinity=False) | st.sampled_from(["a", "b", "", "é"])
values = st.recursive(leaves, lambda children: st.lists(children, max_size=4)
                      | st.lists(st.tuples(keys, children), max_size=5).map(lambda pairs: ("object", pairs)),
                      max_leaves=20)


def write(value):
    if isinstance(value, tuple):
        return "{" + ", ".join(json.dumps(k) + ": " + write(v) for k, v in value[1]) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(map(write, value)) + "]"
    return json.dumps(value)


def returns(method, document):
    try:
        method(document)
        return True
    except ValidationError:
        return False


@settings(max_examples=300, deadline=None)
@given(values)
def test_is_valid_json_is_whether_validate_json_and_load_return_is_is_valid_of_json_loads(value):
    document = write(value)
    for v in VALIDATORS:
        expected = v.is_valid(json.loads(document))
        assert v.is_valid_json(document) is expected, (v, document)
        assert returns(v.validate_json, document) is expected, (v, document)
        assert returns(v.load, document) is expected, (v, document)
