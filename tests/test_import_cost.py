"""Combining a validator with copies of itself costs what one copy costs: its
constants are keyed once per build, and a repeated operand is folded once,
however large its pool. Before, each copy re-keyed the whole pool and was
sorted in again, so these calls ran for tens of seconds."""

from typing import Literal

import pytest

from tarnwick import Validator, intersection, union

WORDS = tuple(f"w{i}" for i in range(50_000))


@pytest.fixture(scope="module")
def words():
    return Validator(Literal[WORDS])


def test_a_union_of_copies_is_the_validator(words):
    assert union(*[words] * 1000) == words


def test_a_union_of_copies_of_an_intersection_is_the_intersection(words):
    shaped = intersection(str, words)
    assert union(*[shaped] * 2000) == shaped
    assert union(shaped, None, *[shaped] * 2000) == shaped | None


def test_repeated_operands_keep_their_own_constants(words):
    extended = words | Literal["extra"]
    assert union(*[extended, words] * 500) == extended
    assert repr(union(Literal["w7"], words)) == repr(words)
