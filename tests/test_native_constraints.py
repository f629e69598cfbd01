"""Constraints the walk decides without the interpreter (numeric bounds on exact
ints and floats, lengths, patterns on exact strs) and complements of a scalar
kind decided by one type test: every answer must be the one Python's own
comparisons give, from Python values and from JSON text alike."""

import json
import math
import operator
from typing import Annotated

import annotated_types as at
import pytest

from tarnwick import ValidationError, Validator, complement, from_json_schema, intersection

BOUNDS = [0, 1, -1, 100, 2**53, 2**53 + 1, 2**63 - 1, -(2**63), 2**64, 0.0, -0.0, 0.5, 1e-300, 2.0**53, 2.0**63,
          -(2.0**63), 1.7976931348623157e308, math.inf, -math.inf]
VALUES = [0, 1, -1, 99, 100, 101, 2**53, 2**53 + 1, 2**53 - 1, 2**63 - 1, -(2**63), 2**63, -(2**63) - 1, 2**64,
          10**30, 0.0, -0.0, 0.5, 1e-300, -1e-300, 99.99999999999999, 100.0, 2.0**53, 2.0**63, -(2.0**63),
          1.7976931348623157e308, math.inf, -math.inf, math.nan, True, False]
MARKERS = {at.Ge: operator.ge, at.Gt: operator.gt, at.Le: operator.le, at.Lt: operator.lt}


class LyingInt(int):
    """An int subclass whose comparisons always hold: compared by its own methods, never natively."""

    def __ge__(self, other):
        return True

    __gt__ = __le__ = __lt__ = __ge__


@pytest.mark.parametrize("marker", list(MARKERS), ids=lambda m: m.__name__)
def test_bounds_answer_as_python_compares(marker):
    compare = MARKERS[marker]
    for bound in BOUNDS:
        validator = Validator(Annotated[int | float, marker(bound)])
        for value in VALUES:
            assert validator.is_valid(value) is compare(value, bound), (value, marker(bound))


@pytest.mark.parametrize("marker", list(MARKERS), ids=lambda m: m.__name__)
def test_bounds_from_json_text_answer_as_the_parsed_value(marker):
    compare = MARKERS[marker]
    texts = ["0", "-0", "0.0", "-0.0", "1", "1.0", "100", "100.0", "1e2", "99.99999999999999", "9007199254740993",
             "9223372036854775807", "9223372036854775808", "-9223372036854775809", "1e-300", "true", "false",
             "100000000000000000000000000000"]
    for bound in BOUNDS:
        validator = Validator(Annotated[int | float, marker(bound)])
        for text in texts:
            value = json.loads(text)
            assert validator.is_valid_json(text) is compare(value, bound), (text, marker(bound))


def test_a_subclass_is_compared_by_its_own_methods():
    validator = Validator(Annotated[int, at.Ge(10)])
    assert validator.is_valid(LyingInt(3))
    assert not validator.is_valid(3)


def test_lengths_and_patterns_decided_natively_match_the_interpreters_reading():
    text = Validator(Annotated[str, at.MinLen(2), at.MaxLen(3)])
    for value, member in [("ab", True), ("abcd", False), ("é€", True), ("\U0001f600", False)]:
        assert text.is_valid(value) is member and text.is_valid_json(json.dumps(value)) is member
    assert text.is_valid("\ud800x")  # a lone surrogate is a code point of a str
    items = Validator(Annotated[list[str], at.MaxLen(2)])
    for value, member in [([], True), (["a", "b"], True), (["a", "b", "c"], False), (["a", 1], False)]:
        assert items.is_valid(value) is member and items.is_valid_json(json.dumps(value)) is member


@pytest.mark.parametrize("kind", [bool, int, float, str, None])
def test_a_complement_of_a_scalar_kind_is_its_type_test(kind):
    outside = Validator(complement(kind))
    probes = [True, False, 0, 1.5, "x", None, b"x", [1], {"a": 1}, LyingInt(1)]
    expected = {bool: lambda v: type(v) is not bool, int: lambda v: not isinstance(v, int),
                float: lambda v: not isinstance(v, float), str: lambda v: not isinstance(v, str),
                None: lambda v: v is not None}[kind]
    for value in probes:
        assert outside.is_valid(value) is expected(value), value
    member_of_kind = {bool: True, int: 3, float: 1.5, str: "x", None: None}[kind]
    with pytest.raises(ValidationError) as raised:
        outside.validate(member_of_kind)
    assert raised.value.errors[0]["code"] == "unexpected_match"
    integers = intersection(int, complement(bool))
    assert integers.is_valid(3) and integers.is_valid(LyingInt(3)) and not integers.is_valid(True)
    assert integers.is_valid_json("3") and not integers.is_valid_json("true")


@pytest.mark.parametrize("schema, members, others", [
    ({"type": "integer", "minimum": 1}, [1, 1.0, 2**64, 10**30], [0, 0.5, True, False, math.nan, -0.0]),
    ({"type": "integer", "maximum": 0}, [0, -0.0, 0.0, -(2**64)], [1, True, False, 0.5]),
    ({"type": "number", "minimum": 0, "maximum": 100}, [0, -0.0, 100, 100.0, 0.5, 1e-300],
     [-1e-300, 100.00000000000001, True, False, math.nan, math.inf]),
    ({"type": "number", "exclusiveMinimum": 0}, [1e-300, 2**64], [0, -0.0, 0.0, True, -(2**64)]),
    ({"type": "string", "pattern": "^[0-9]{5}$", "maxLength": 5}, ["12345", "00000"],
     ["1234", "a12345", "123456", "1234\n", 12345, "\ud800"]),
    ({"type": ["integer", "null"]}, [None, 0, 3.0], [True, 0.5, "1"]),
    ({"type": "array", "items": {"type": "string"}, "maxItems": 2}, [[], ["a", "b"]], [["a", "b", "c"], [1], "ab"]),
])
def test_json_schema_numbers_and_arrays_keep_their_sets(schema, members, others):
    validator = from_json_schema(schema)
    # As a field of a record, the same sets are decided in one native pass over the record.
    record = from_json_schema({"type": "object", "properties": {"v": schema, "w": {"enum": ["x", 1]}},
                               "required": ["v"], "additionalProperties": False})
    for value in members:
        assert validator.is_valid(value), value
        assert record.is_valid({"v": value}) and record.is_valid({"w": 1, "v": value}), value
    for value in others:
        assert not validator.is_valid(value), value
        assert not record.is_valid({"v": value}) and not record.is_valid({"w": "x", "v": value}), value
    for value, member in [(v, True) for v in members] + [(v, False) for v in others]:
        if not (isinstance(value, float) and not math.isfinite(value)):
            assert validator.is_valid_json(json.dumps(value)) is member, value


class Interrupting(float):
    """A float subclass whose comparison is interrupted, as by Ctrl-C."""

    def __lt__(self, other):
        raise KeyboardInterrupt


class NamingStr(str):
    """A str subclass that is a key equal to a field's name, with a hash of its own making."""

    def __hash__(self):
        return str.__hash__(self)


RECORD = {"n": Annotated[int, at.Ge(10)], "s": {"x": Annotated[str, at.MaxLen(2)], "y?": list[int | None]},
          "t?": intersection(int, complement(bool)) | None, "u?": Annotated[float, at.Lt(1)]}


@pytest.mark.parametrize("value, member", [
    ({"n": 10, "s": {"x": "ab"}}, True),
    ({"n": 10, "s": {"x": "ab", "y": [1, None]}, "t": None, "u": 0.5}, True),
    ({"n": 9, "s": {"x": "ab"}}, False),
    ({"n": 10, "s": {"x": "abc"}}, False),
    ({"n": 10, "s": {"x": "ab", "y": [1, "2"]}}, False),
    ({"n": 10, "s": {"x": "ab"}, "t": True}, False),
    ({"n": 10, "s": {"x": "ab"}, "u": float("nan")}, False),
    ({"n": 10, "s": {"x": "ab", "z": 1}}, False),
    ({"n": 10}, False),
    # Values a native reading cannot judge are compared by their own methods.
    ({"n": LyingInt(3), "s": {"x": "ab"}}, True),
    ({"n": 10, "s": {NamingStr("x"): "ab"}}, True),
    ({"n": 10, "s": {"x": "ab", 1: 2}}, False),
])
def test_records_of_native_fields_answer_as_the_walk_explains(value, member):
    # A record at the root, and records as the items of a list at the root (decided in one native call).
    for validator, checked in [(Validator(RECORD), value), (Validator(list[RECORD]), [{"n": 10, "s": {"x": ""}}, value])]:
        assert validator.is_valid(checked) is member
        if member:
            validator.validate(checked)
        else:
            with pytest.raises(ValidationError):
                validator.validate(checked)


@pytest.mark.parametrize("wrap", [lambda record: record, lambda record: [record]], ids=["record", "list"])
def test_a_record_leaves_a_value_with_its_own_comparison_to_it(wrap):
    validator = Validator(wrap(RECORD))
    with pytest.raises(KeyboardInterrupt):
        validator.is_valid(wrap({"n": 10, "s": {"x": "ab"}, "u": Interrupting(0.5)}))
    # Fields are decided in order: a failure before the value ends the check before its comparison.
    assert not validator.is_valid(wrap({"n": 9, "s": {"x": "ab"}, "u": Interrupting(0.5)}))


@pytest.mark.parametrize("count", [3, 30])
def test_records_read_from_json_text_find_their_fields_by_text(count):
    # json.loads makes keys of its own, not the record's name objects; a short record compares
    # names in turn, a long one looks the text up. Both must find every field.
    spec = {f"field_{i}é" if i % 7 == 0 else f"field_{i}": Annotated[list[int], at.MaxLen(2)] for i in range(count)}
    validator = Validator(list[spec])
    member = {name: [i] for i, name in enumerate(spec)}
    assert validator.is_valid(json.loads(json.dumps([member])))
    for broken in [{**member, "extra": []}, {**member, next(iter(spec)): [1, 2, 3]},
                   {name: value for name, value in member.items() if name != "field_1"}]:
        assert not validator.is_valid(json.loads(json.dumps([broken])))


@pytest.mark.parametrize("enclosing", ["list", "checked by the walk"])
def test_records_with_the_same_fields_keep_their_own_clauses(enclosing):
    # An opened record shares its field list, and so its keys, with the closed one; each decides
    # the extra keys by its own clauses, whether the enclosing value is decided natively too or
    # the walk reaches each record.
    closed = Validator({"a": list[int], "b": Annotated[int, at.Ge(0)]})
    pair = {"closed": closed, "open": closed.open()}
    if enclosing == "list":
        validator, wrap = Validator(list[pair]), lambda value: [value]
    else:
        validator, wrap = Validator({**pair, "p?": Annotated[int, at.Predicate(bool)]}), lambda value: value
    value = {"a": [1], "b": 2, "extra": "text"}
    assert validator.is_valid(wrap({"closed": {"a": [1], "b": 2}, "open": value}))
    assert not validator.is_valid(wrap({"closed": value, "open": value}))
    assert not validator.is_valid(wrap({"closed": {"a": [1], "b": 2}, "open": {**value, "b": -1}}))
