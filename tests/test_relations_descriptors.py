"""Relation questions the structural stage leaves open, decided on set
descriptors: integer bounds with divisibility, float bounds, patterns and
lengths, container shapes, classes. Every "subset" and "empty" answer is
checked against sampled values judged by is_valid."""

import enum
import re
from typing import Annotated, Literal

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from annotated_types import Ge, Gt, Le, Lt, MaxLen, MinLen, MultipleOf, Predicate

import tarnwick as t


class Level(enum.IntEnum):
    LOW = 0
    HIGH = 2


class Count(int):
    pass


HEX = re.compile("[a-f0-9]{32}")

CASES = [
    (Annotated[int, Ge(0), MultipleOf(6)], Annotated[int, MultipleOf(3)], "subset"),
    (Annotated[int, MultipleOf(3)], Annotated[int, Ge(0), MultipleOf(6)], "not_subset"),
    (Annotated[int, MultipleOf(2)], Annotated[int, MultipleOf(4)] | Annotated[int, MultipleOf(4), Lt(0)], "not_subset"),
    (Annotated[int, MultipleOf(4)], Annotated[int, MultipleOf(2)], "subset"),
    (Annotated[float, Gt(1)], Annotated[float, Ge(1)], "subset"),
    (Annotated[float, Ge(1)], Annotated[float, Gt(1)], "not_subset"),
    # The integral floats (MultipleOf(1)) and bounds over ints and floats at once.
    (Annotated[float, MultipleOf(1)], float, "subset"),
    (float, Annotated[float, MultipleOf(1)], "not_subset"),
    (Annotated[float, MultipleOf(1), Ge(0.5), Le(2.5)], Annotated[float, Ge(1), Le(2)], "subset"),
    (Annotated[float, MultipleOf(1), Ge(0), Le(2)], Annotated[float, Ge(1), Le(2)], "not_subset"),
    (Annotated[int | float, Ge(0)], Annotated[int, Ge(0)] | Annotated[float, Ge(0)], "subset"),
    (Annotated[int | float, Ge(0)], Annotated[int | float, Gt(0)], "not_subset"),
    (Annotated[int, Gt(0.5)], Annotated[int, Ge(1)], "subset"),
    (Annotated[int, Ge(1)], Annotated[int, Gt(1.75)], "not_subset"),
    # Floats that are multiples of 2 have no exact form here (past 2**53 they thin out irregularly).
    (Annotated[float, MultipleOf(2)], Annotated[float, Ge(0)] | Annotated[float, Lt(0)], "undecided"),
    (Annotated[str, HEX], Annotated[str, MinLen(32), MaxLen(32)], "subset"),
    (Annotated[str, MinLen(32), MaxLen(32)], Annotated[str, HEX], "not_subset"),
    (Annotated[str, re.compile("ab+")], Annotated[str, re.compile("a.*")], "subset"),
    (Annotated[str, MinLen(2)], Annotated[str, MinLen(1)], "subset"),
    (tuple[int, ...], tuple[()] | tuple[int, *tuple[int, ...]], "subset"),
    (Annotated[list[int], MinLen(1)], list[int], "subset"),
    (list[int], Annotated[list[int], MinLen(1)], "not_subset"),
    # An enumeration holds only its members: never refuted as its whole kind.
    (Level, Annotated[int, Ge(0)], "undecided"),
    (Annotated[int, Ge(0), Predicate(lambda v: v < 5)], Annotated[int, Ge(0)], "subset"),
    (Annotated[int, Ge(0), Le(5)], Annotated[int, Predicate(lambda v: v < 5)], "undecided"),
]

SAMPLES = [
    None, True, False, -7, -1, 0, 1, 2, 3, 4, 5, 6, 12, 18, 24, 2**70, Count(-6), Count(12), Level.LOW, Level.HIGH,
    -1.5, 0.0, 1.0, 1.5, 2.0, 2.5, 1e300, 2.0**53 + 2, float("inf"), float("nan"), "", "a", "ab", "abb", "é", "0" * 32, "g" * 32, "\udc80",
    b"", b"ab", [], [1], [1, 2], (), (1,), (1, 2, 3), {1}, {"a": 1},
]


def valid(schema, value):
    return t.Validator(schema).is_valid(value)


@pytest.mark.parametrize("sub, sup, expected", CASES)
def test_relation_table_is_answered_and_sound(sub, sup, expected):
    answer = t.Validator(sub).relation_to(sup)
    assert answer == expected
    if answer == "subset":
        for value in SAMPLES:
            assert not valid(sub, value) or valid(sup, value), value


@pytest.mark.parametrize(
    "schema, empty",
    [
        (Annotated[int, Gt(5), Lt(6)], True),
        (Annotated[int, Ge(1), Le(10), MultipleOf(11)], True),
        (Annotated[int, Ge(0), Le(10), MultipleOf(11)], False),
        (Annotated[str, MinLen(3), re.compile("ab")], True),
        (Annotated[str, MinLen(2), re.compile("ab")], False),
        (Annotated[float, Gt(1), Lt(2)], False),
    ],
)
def test_emptiness_uses_descriptors(schema, empty):
    assert t.Validator(schema).is_empty() is empty
    if empty:
        assert not any(valid(schema, value) for value in SAMPLES)


def test_bar():
    answers = (
        t.Validator(Annotated[int, Ge(0), MultipleOf(6)]).relation_to(Annotated[int, MultipleOf(3)]),
        t.Validator(Annotated[str, re.compile("[a-f0-9]{32}")]).is_subtype_of(Annotated[str, MinLen(32), MaxLen(32)]),
        t.Validator(Annotated[int, Gt(5), Lt(6)]).is_empty(),
    )
    assert answers == ("subset", True, True)


WIDE_TABLE = [
    int, bool, float, str, bytes, None,
    Annotated[int, Ge(0)], Annotated[int, MultipleOf(3)], Annotated[int, Ge(0), MultipleOf(6)],
    Annotated[int, Ge(2), Le(2)], Literal[2], Literal[0, 2], Literal["a"],
    Annotated[float, Ge(0)], Annotated[str, MinLen(1)], Annotated[str, HEX], Annotated[str, re.compile("a.*")],
    list[int], list[bool], Annotated[list[int], MaxLen(1)], tuple[int, ...], tuple[int, str], set[int],
    dict[str, int], {"a": int, "b?": str}, Level, Count, int | str,
]


@pytest.mark.parametrize("sub", WIDE_TABLE, ids=repr)
def test_subset_answers_hold_on_samples(sub):
    for sup in WIDE_TABLE:
        answer = t.Validator(sub).relation_to(sup)
        if answer == "subset":
            for value in SAMPLES:
                assert not valid(sub, value) or valid(sup, value), (sup, value)
    if t.Validator(sub).is_empty():
        assert not any(valid(sub, value) for value in SAMPLES)


# Numbers built from kinds, integral floats and bounds (integer and fractional), decided
# on descriptors: every answer is checked against values at and around the edges,
# including the run of integral doubles past 2**52 and the sparse ones past 2**53.
NUMBER_KINDS = [int, float, int | float, Annotated[float, MultipleOf(1)], int | Annotated[float, MultipleOf(1)]]
NUMBER_BOUNDS = [Ge(0), Gt(0), Le(2), Lt(2), Ge(0.5), Le(2.5), Gt(2**53), Lt(-(2**52))]
NUMBER_SAMPLES = [
    -(2.0**53) - 2, -(2**53) - 1, -(2.0**52) - 1, -(2.0**52) + 0.5, -1, -1.0, -0.5, 0, 0.0, -0.0, 0.25, 0.5, 1, 1.0,
    1.5, 2, 2.0, 2.5, 3, 3.0, 2.0**52 - 0.5, 2.0**52, 2**53, 2.0**53, 2**53 + 1, 2.0**53 + 2, 2**80, 1e300,
    float("inf"), float("-inf"), float("nan"), True, False,
]


@st.composite
def number_specs(draw):
    kind = draw(st.sampled_from(NUMBER_KINDS))
    bounds = draw(st.lists(st.sampled_from(NUMBER_BOUNDS), max_size=2))
    return Annotated[kind, *bounds] if bounds else kind


@settings(max_examples=150, deadline=None)
@given(number_specs(), number_specs())
def test_number_relations_hold_on_edge_values(sub, sup):
    left, right = t.Validator(sub), t.Validator(sup)
    answer = left.relation_to(sup)
    outside = [v for v in NUMBER_SAMPLES if left.is_valid(v) and not right.is_valid(v)]
    if answer == "subset":
        assert not outside, outside
    witness = left.counterexample(sup)
    if witness is not None:
        assert left.is_valid(witness) and not right.is_valid(witness)
    if answer == "not_subset":
        assert witness is not None
