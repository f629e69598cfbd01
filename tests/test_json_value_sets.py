"""The set of all JSON values (what an open JSON Schema holds everywhere) is
decided by the kinds a value is made of, with no walk of its union: the
answers must be exactly those of the same set spelled so that the walk takes
every node, on Python values and on JSON text, near the nesting guards too."""

import enum
import json
import sys
from typing import Annotated

import annotated_types as at
import pytest

import tarnwick as t
from tarnwick._json_schema.json_values import FINITE_FLOAT, JSON_VALUE

# An int bound no value here reaches: the same set, but not recognised as the
# JSON value set, so every node goes through the general walk.
EVERY_INT = Annotated[int, at.Ge(-(10**100))]
SLOW_JSON_VALUE = t.recursive(lambda value: t.union(None, bool, EVERY_INT, FINITE_FLOAT, str, list[value], {str: value}))
ANY_FLOAT_JSON = t.recursive(lambda value: None | bool | int | float | str | list[value] | dict[str, value])
SLOW_ANY_FLOAT_JSON = t.recursive(lambda value: None | bool | EVERY_INT | float | str | list[value] | dict[str, value])


class Small(enum.IntEnum):
    ONE = 1


class Name(str):
    pass


class Real(float):
    pass


class Items(list):
    pass


class Mapping(dict):
    pass


def nested(depth, inner=None):
    value = inner
    for level in range(depth):
        value = [value] if level % 2 else {"k": value}
    return value


def cyclic_list():
    items = [1]
    items.append(items)
    return items


def cyclic_dict():
    entries = {"a": 1}
    entries["self"] = {"again": entries}
    return entries


VALUES = {
    "scalars": [None, True, 0, -(10**40), 1.5, "text", ""],
    "a document": {"id": 1, "tags": ["a", "b"], "nested": {"x": [1.0, None, {"y": False}]}},
    "subclasses": [Small.ONE, Name("n"), {Name("key"): 1}],
    "a float subclass": Real(2.5),
    "a list subclass": Items([1]),
    "a dict subclass": Mapping(a=1),
    "a tuple": [1, (2, 3)],
    "a set": {"a": {1}},
    "bytes": [b"x"],
    "an object": {"a": object()},
    "nan": [float("nan")],
    "infinity": {"a": float("inf")},
    "-infinity": -float("inf"),
    "the largest float": [sys.float_info.max, -sys.float_info.max],
    "an int key": {1: "a"},
    "a tuple key": {(1,): "a"},
    "a cyclic list": cyclic_list(),
    "a cyclic dict": cyclic_dict(),
    **{f"nested {depth} deep": nested(depth) for depth in (60, 120, 126, 127, 128, 129, 130, 200)},
    "a deep value under a deep one": [nested(100, [nested(30)])],
}


@pytest.mark.parametrize("name", VALUES)
@pytest.mark.parametrize("fast, slow", [(JSON_VALUE, SLOW_JSON_VALUE), (ANY_FLOAT_JSON, SLOW_ANY_FLOAT_JSON)],
                         ids=["finite floats", "any floats"])
def test_python_values_get_the_answers_of_the_walk(name, fast, slow):
    value = VALUES[name]
    for wrap in (lambda schema: schema, lambda schema: {"payload": schema}, lambda schema: list[schema]):
        fast_validator, slow_validator = t.Validator(wrap(fast)), t.Validator(wrap(slow))
        for checked in (value, {"payload": value}, [value, value]):
            answer = slow_validator.is_valid(checked)
            assert fast_validator.is_valid(checked) == answer
            errors = None
            try:
                fast_validator.validate(checked)
            except t.ValidationError as error:
                errors = [item["code"] for item in error.errors]
            assert (errors is None) == answer


DOCUMENTS = [
    b'{"id": 1, "tags": ["a"], "x": {"y": [1.5, null, true, -0, 1e308, 123456789012345678901234567890]}}',
    b'"\\ud83d\\ude00"',
    b"[1, 2,]",
    b'{"a": 1, "a": [2]}',
    *(b"[" * depth + b"]" * depth for depth in (100, 126, 127, 128, 129, 200)),
    *(b'{"k":' * depth + b"1" + b"}" * depth for depth in (127, 128, 129)),
]


@pytest.mark.parametrize("document", DOCUMENTS, ids=lambda document: document[:16].decode())
@pytest.mark.parametrize("fast, slow", [(JSON_VALUE, SLOW_JSON_VALUE), (ANY_FLOAT_JSON, SLOW_ANY_FLOAT_JSON)],
                         ids=["finite floats", "any floats"])
def test_json_documents_get_the_answers_of_the_walk(document, fast, slow):
    for wrap in (lambda schema: schema, lambda schema: {"payload": schema}):
        fast_validator, slow_validator = t.Validator(wrap(fast)), t.Validator(wrap(slow))
        for text in (document, b'{"payload": ' + document + b"}"):
            assert fast_validator.is_valid_json(text) == slow_validator.is_valid_json(text), text[:40]


@pytest.mark.parametrize(
    "schema, value, member",
    [
        # Each is one member short of the JSON value set, which must not be taken for it.
        (t.recursive(lambda value: None | bool | int | str | list[value] | dict[str, value]), [1.5], False),
        (t.recursive(lambda value: None | bool | int | float | list[value] | dict[str, value]), {"a": "b"}, False),
        (t.recursive(lambda value: None | bool | int | float | str | dict[str, value]), [1], False),
        (t.recursive(lambda value: None | bool | int | float | str | list[value]), {"a": 1}, False),
        (t.recursive(lambda value: bool | int | float | str | list[value] | dict[str, value]), [None], False),
        (t.recursive(lambda value: None | bool | int | float | str | list[value] | dict[str, int]), {"a": [1]}, False),
        (t.recursive(lambda value: None | bool | int | float | str | list[value] | dict[int, value]), {"a": 1}, False),
        (t.recursive(lambda value: None | bool | int | float | str | tuple[value, ...] | dict[str, value]), [1], False),
        # A bigger union holds more than JSON values.
        (t.recursive(lambda value: None | bool | int | float | str | bytes | list[value] | dict[str, value]), [b"x"], True),
    ],
)
def test_near_json_sets_are_walked_as_written(schema, value, member):
    validator = t.Validator(schema)
    assert validator.is_valid(value) is member
    document = json.dumps(value, default=list)  # bytes as a list of ints
    assert validator.is_valid_json(document.encode()) is validator.is_valid(json.loads(document))
