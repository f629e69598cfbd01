"""Combining a validator with copies of itself costs what one copy costs: its
constants are keyed once per build, and a repeated operand is folded once,
however large its pool. Before, each copy re-keyed the whole pool and was
sorted in again, so these calls ran for tens of seconds. A relation query or
`|` extends the receiver's pool in place of copying it: the query's constants
are found among the receiver's by value, and a schema built that way owns
every constant it names once it is sealed."""

import gc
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


def test_relation_queries_find_the_receivers_constants(words):
    assert words.relation_to(Literal[WORDS + ("extra",)]) == "subset"
    assert words.is_equivalent(Literal[tuple(reversed(WORDS))])
    assert not words.is_subtype_of(Literal[WORDS[:-1]])
    assert Validator(Literal["w7", "w8"]).is_subtype_of(words)
    # A thousand queries, each extending the 50,000-constant pool.
    assert all(words.relation_to(Literal[word, "extra"]) == "not_subset" for word in WORDS[:1000])


def test_a_schema_built_over_a_validator_outlives_it():
    source = Validator(Literal[WORDS] | None)
    listed = Validator(list[source])
    widened = source | int
    del source
    gc.collect()
    assert listed.is_valid(["w1", None, "w49999"]) and not listed.is_valid(["nope"])
    assert widened.is_valid(3) and widened.is_valid("w123") and not widened.is_valid(2.5)
    assert widened == Validator(Literal[WORDS] | None | int)
    assert repr(widened) == repr(Validator(Literal[WORDS] | None | int))
