"""Counterexamples: `counterexample`, `counterexample_json` and `example` name checked witnesses."""

import dataclasses
import enum
import json
import math
import re
import typing
from typing import Annotated, Literal, Protocol, TypedDict, runtime_checkable

import pytest
from annotated_types import Ge, Gt, Le, Lt, MaxLen, MinLen, MultipleOf, Predicate

import tarnwick as t
from tarnwick import Validator, anything, complement, intersection, nothing, recursive


class Color(enum.Enum):
    RED = "red"
    GREEN = "green"


class Plain:
    pass


@runtime_checkable
class Named(Protocol):
    name: str


@dataclasses.dataclass
class Point:
    x: int
    y: int


class Movie(TypedDict):
    title: str
    year: int


tree = recursive(lambda t_: int | list[t_])
str_tree = recursive(lambda t_: str | list[t_])
open_user = Validator({"name": str}).open()

# (sub, sup): not subsets, with a witness the walk can build. Together they
# cover every node kind a user can write, on either side.
NOT_SUBSET = [
    (anything, int),
    (int, nothing),
    (None, int),
    (bool, None),
    (int, bool),
    (float, int),
    (str, bytes),
    (bytes, str),
    (Literal["a", "b"], Literal["a"]),
    (Literal[1], Literal[True]),
    (Color, Literal[Color.RED]),
    (list[int], list[bool]),
    (list[int], tuple[int, ...]),
    (list[int], Annotated[list[int], MinLen(1)]),
    (tuple[int, str], tuple[int, int]),
    (tuple[int, ...], tuple[int, int]),
    (tuple[int, str], tuple[int, str, bytes]),
    (set[int], set[bool]),
    (frozenset[str], set[str]),
    (dict[str, int], dict[str, bool]),
    (dict[str, int], dict[int, int]),
    ({"a": int}, {"a": int, "b": str}),
    ({"a": int, "b?": str}, {"a": int}),
    ({"a": int}, {"a": str}),
    ({"a": {"b": list[int]}}, {"a": {"b": list[bool]}}),
    (Movie, {"title": str}),
    (open_user, {"name": str}),
    (int | str, int),
    (int | None, int),
    (intersection(int, Annotated[int, Ge(0)]), Annotated[int, Ge(1)]),
    (complement(int), str),
    (int, complement(Annotated[int, Gt(0)])),
    (int, Plain),
    (str, Named),
    (int, Point),
    (Annotated[int, Ge(0)], Annotated[int, Ge(1)]),
    (Annotated[int, Le(100)], Annotated[int, Lt(100)]),
    (Annotated[int, MultipleOf(2)], Annotated[int, MultipleOf(4)]),
    (Annotated[float, Gt(0.5)], Annotated[float, Gt(1)]),
    (float, Annotated[float, Ge(0)]),
    # Integral floats and bounds over int | float are exact sets.
    (float, Annotated[float, MultipleOf(1)]),
    (Annotated[float, MultipleOf(1), Ge(0)], Annotated[float, MultipleOf(1), Gt(0)]),
    (Annotated[int | float, Ge(0)], Annotated[int | float, Gt(0)]),
    (Annotated[int | float, Ge(0)], Annotated[int, Ge(0)] | Annotated[float, Ge(1)]),
    (Annotated[int, Ge(0.5)], Annotated[int, Ge(2)]),
    (Annotated[str, MaxLen(10)], Annotated[str, MaxLen(5)]),
    (Annotated[str, re.compile("[a-z]+")], Annotated[str, re.compile("[a-z]{2,}")]),
    (Annotated[str, re.compile("[0-9]+")], Annotated[str, re.compile("[0-9]{1,3}")]),
    (Annotated[bytes, MinLen(0)], Annotated[bytes, MinLen(1)]),
    (int, Annotated[int, Predicate(lambda x: x > 0)]),
    (tree, int | list[int]),
    (tree, str_tree),
    (list[tree], list[int]),
]

SUBSET = [
    (bool, int),
    (nothing, int),
    (int, anything),
    (list[bool], list[int]),
    ({"a": int}, {"a": int, "b?": str}),
    (Annotated[int, Ge(1)], Annotated[int, Ge(0)]),
    (Annotated[float, MultipleOf(1)], float),
    (Annotated[float, MultipleOf(1), Ge(0.5), Le(2.5)], Annotated[float, Ge(1), Le(2)]),
    (Annotated[int | float, Ge(0)], Annotated[int, Ge(0)] | Annotated[float, Ge(0)]),
    (Annotated[int, Gt(0.5)], Annotated[int, Ge(1)]),
    (Annotated[str, re.compile("[a-z]{2,}")], Annotated[str, re.compile("[a-z]+")]),
    (Literal[Color.RED], Color),
    (int, int | None),
    (tree, recursive(lambda t_: float | int | list[t_])),
    (Point, Point),
]


def assert_witness(sub, sup, witness):
    assert Validator(sub).is_valid(witness), (sub, sup, witness)
    assert not Validator(sup).is_valid(witness), (sub, sup, witness)


@pytest.mark.parametrize("sub, sup", NOT_SUBSET, ids=range(len(NOT_SUBSET)))
def test_not_subset_pairs_get_checked_witnesses(sub, sup):
    v = Validator(sub)
    assert v.relation_to(sup) != "subset"
    witness = v.counterexample(sup)
    text = v.counterexample_json(sup)
    if witness is None:  # the witness None reads as "none found"; the JSON form tells them apart
        assert text == "null"
    assert_witness(sub, sup, witness)
    assert v.counterexample(Validator(sup)) == witness  # a compiled operand too
    if text is not None:
        assert v.is_valid_json(text) and not Validator(sup).is_valid_json(text)
        assert_witness(sub, sup, json.loads(text))


@pytest.mark.parametrize("sub, sup", SUBSET, ids=range(len(SUBSET)))
def test_subset_pairs_have_no_witness(sub, sup):
    v = Validator(sub)
    assert v.relation_to(sup) == "subset"
    assert v.counterexample(sup) is None
    assert v.counterexample_json(sup) is None


# Witnesses are the small, readable values the difference holds.
@pytest.mark.parametrize(
    "sub, sup, expected",
    [
        (int, str, 0),
        (int | None, int, None),
        (Literal["a", "b", "c"], Literal["a", "c"], "b"),
        (Color, Literal[Color.RED], Color.GREEN),
        (Annotated[int, Ge(0)], Annotated[int, Ge(10)], 0),
        (Annotated[int, Le(100)], Annotated[int, Le(10)], 100),  # the old bound
        (Annotated[int, MultipleOf(3)], Annotated[int, Ge(0)], -3),
        (Annotated[str, MaxLen(10)], Annotated[str, MaxLen(3)], "aaaa"),
        (Annotated[str, re.compile("[a-z]+")], Annotated[str, re.compile("[a-z]{3,}")], "a"),
        (Annotated[str, re.compile("v[0-9]+")], Annotated[str, re.compile("v[0-9]")], "v00"),
        ({"id": int}, {"id": int, "email": str}, {"id": 0}),
        ({"id": int, "tag?": str}, {"id": int}, {"id": 0, "tag": ""}),
        ({"id": int, "tags": list[int]}, {"id": int, "tags": list[bool]}, {"id": 0, "tags": [0]}),
        (list[int], Annotated[list[int], MinLen(1)], []),
        (tuple[int, ...], tuple[int, int], ()),
        (set[int], set[bool], {0}),
        (list[int], list[bool], [0]),
        (Annotated[int, Gt(1)], Annotated[int, Gt(1), MultipleOf(2)], 3),
    ],
)
def test_witnesses_are_small_and_readable(sub, sup, expected):
    witness = Validator(sub).counterexample(sup)
    assert witness == expected and type(witness) is type(expected)


def test_a_closed_record_is_broken_by_an_extra_key():
    witness = open_user.counterexample({"name": str})
    assert_witness(open_user, {"name": str}, witness)
    assert set(witness) - {"name"}, witness


@pytest.mark.parametrize(
    "sub, sup",
    [
        (Plain, int),  # an instance of a user class is never constructed
        (Named, str),
        (Annotated[int, Predicate(lambda x: x > 1000)], Annotated[int, Ge(5)]),
        (intersection(Plain, complement(Plain)), int),  # empty
    ],
)
def test_what_cannot_be_built_gives_none(sub, sup):
    assert Validator(sub).counterexample(sup) is None


def test_a_predicate_that_raises_only_rejects_proposals():
    def broken(x):
        raise ValueError("predicate failed")

    v = Validator(int)
    witness = v.counterexample(Annotated[int, Predicate(broken)])
    assert_witness(int, Annotated[int, Predicate(broken)], witness)


def test_a_wide_record_change_finds_the_one_changed_field():
    old = {f"f{i:03}": int for i in range(200)}
    new = dict(old, f150=Annotated[int, Ge(1)])
    witness = Validator(old).counterexample(new)
    assert_witness(old, new, witness)
    assert witness["f150"] == 0 and len(witness) == 200


def test_large_integers_and_floats_come_out_exact():
    huge = 2**70
    assert Validator(Annotated[int, Ge(huge)]).example() == huge
    witness = Validator(Annotated[float, Ge(1e300)]).counterexample(Annotated[float, Lt(1e300)])
    assert witness == 1e300
    assert Validator(Annotated[float, Gt(0), Lt(1)]).example() == 0.5
    assert Validator(Literal[math.inf]).example() == math.inf


def test_counterexample_json_only_returns_json_witnesses():
    # A tuple or bytes witness is not a JSON value.
    assert Validator(tuple[int, str]).counterexample_json(tuple[int, int]) is None
    assert Validator(bytes).counterexample_json(str) is None
    assert Validator({"a": list[int]}).counterexample_json({"a": list[bool]}) == '{"a": [0]}'


@pytest.mark.parametrize(
    "spec, expected",
    [
        (int, 0),
        (anything, 0),
        (str, ""),
        (None, None),
        (Literal["x"], "x"),
        ({"name": str, "age": int, "nick?": str}, {"name": "", "age": 0}),
        (Movie, {"title": "", "year": 0}),
        (list[int], []),
        (tuple[int, str], (0, "")),
        (Annotated[int, Gt(5), MultipleOf(7)], 7),
        (Annotated[str, MinLen(3)], "aaa"),
        (Annotated[str, re.compile("[A-Z][0-9]{2}")], "A00"),
        (tree, 0),
        (recursive(lambda t_: tuple[int, t_] | None), None),
    ],
)
def test_example_is_a_member(spec, expected):
    v = Validator(spec)
    example = v.example()
    assert v.is_valid(example)
    assert example == expected and type(example) is type(expected)


@pytest.mark.parametrize(
    "spec",
    [nothing, intersection(int, str), Annotated[int, Gt(1), Lt(2)], Plain, Point, recursive(lambda t_: tuple[int, t_])],
)
def test_example_of_an_empty_or_unbuildable_schema_is_none(spec):
    assert Validator(spec).example() is None


def test_operand_errors_propagate():
    with pytest.raises(NotImplementedError):
        Validator(int).counterexample(typing.Final)
    with pytest.raises(TypeError):
        Validator(int).counterexample_json()


def test_the_one_literal_missing_from_a_large_set_is_found():
    words = Validator(Literal[tuple(f"w{i}" for i in range(5000))])
    assert words.counterexample(Literal[tuple(f"w{i}" for i in range(4999))]) == "w4999"
    assert words.counterexample(words) is None
