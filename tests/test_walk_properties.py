"""Properties of the walk over generated values: deciding and explaining agree,
and every explanation names at least one violation with a known code."""

import enum
from typing import Annotated, Literal

import annotated_types as at

from hypothesis import given, settings
from hypothesis import strategies as st

import tarnwick as t

CODES = {
    "no_match", "none_type", "bool_type", "int_type", "float_type", "string_type", "bytes_type",
    "literal_error", "list_type", "tuple_type", "list_length", "tuple_length", "set_type",
    "frozen_set_type", "dict_type", "missing_key", "extra_forbidden", "missing_attribute",
    "instance_type", "union_error", "unexpected_match", "greater_than_equal", "greater_than",
    "less_than_equal", "less_than", "too_short", "too_long", "multiple_of", "predicate_failed",
    "predicate_error", "string_pattern_mismatch", "recursion_limit", "recursion_loop",
    "mutated_during_validation", "unresolved_recursion", "json_invalid", "validation_error",
}


class Color(enum.Enum):
    RED = 1
    BLUE = "b"


VALIDATORS = [t.Validator(schema) for schema in [
    int,
    str,
    bool,
    None,
    int | str,
    float | None,
    Literal[1, 2, "a", "b"],
    Literal[1, 2.5, Color.RED, b"x"],
    Color,
    t.complement(int),
    t.intersection(int, t.complement(bool)),
    t.union(t.complement(str), Literal["a"]),
    t.anything,
    t.nothing,
    list[int],
    list[int | str],
    [int, str],
    tuple[int, ...],
    tuple[int, str],
    set[int],
    frozenset[int | str],
    dict[str, int],
    dict[int, list[str]],
    {"a": int, "b?": str},
    {"a": int, str: int},
    list[dict[str, int]] | dict[str, list[int]],
    t.recursive(lambda s: list[s] | int),
    t.intersection(list[int], t.complement([int, int])),
    Annotated[int, at.Gt(0), at.MultipleOf(2)],
    Annotated[str, at.MinLen(1), at.MaxLen(3)],
    Annotated[list[int], at.MaxLen(2)],
]]

scalars = st.one_of(
    st.none(),
    st.booleans(),
    st.integers(),
    st.integers(min_value=-(2**80), max_value=2**80),
    st.floats(allow_nan=True),
    st.text(max_size=5),
    st.binary(max_size=3),
    st.sampled_from([Color.RED, Color.BLUE, "a", "b", 1, 2, 2.5, b"x"]),
)
values = st.recursive(
    scalars,
    lambda inner: st.one_of(
        st.lists(inner, max_size=4),
        st.tuples(inner, inner),
        st.dictionaries(st.one_of(st.text(max_size=3), st.integers()), inner, max_size=4),
        st.frozensets(st.one_of(st.integers(), st.text(max_size=3)), max_size=3),
    ),
    max_leaves=12,
)


@settings(max_examples=200, deadline=None)
@given(validator=st.sampled_from(VALIDATORS), value=values, fail_fast=st.booleans())
def test_deciding_agrees_with_explaining(validator, value, fail_fast):
    member = validator.is_valid(value)
    assert (value in validator) is member
    try:
        validator.validate(value, fail_fast=fail_fast)
    except t.ValidationError as error:
        assert not member
        assert len(error.errors) >= 1
        assert {item["code"] for item in error.errors} <= CODES
        if fail_fast:
            assert len(error.errors) == 1
    else:
        assert member
