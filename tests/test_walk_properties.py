"""Properties of the walk over generated values: deciding and explaining agree,
and every explanation names at least one violation with a known code."""

import enum
from typing import Annotated, Literal

import annotated_types as at

from hypothesis import given, settings
from hypothesis import strategies as st

import tarnwick as t
from tarnwick.strategies import members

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


# Records whose fields are all JSON-shaped nodes: deciding reads each record once, natively,
# wherever the values let it, and must agree with the explaining walk.
RECORDS = [t.Validator(schema) for schema in [
    {"a": Annotated[int, at.Ge(0)], "b?": Literal["x", "y"] | None, "c?": list[str]},
    {"a": {"b": int | str, "c?": Annotated[str, at.MaxLen(2)]}, "d?": t.intersection(int, t.complement(bool)),
     str: Literal[1, 2, "a"]},
    {"a?": [int, Annotated[float, at.Lt(1)]], "b": t.complement(None), int: list[int]},
    {"a": Literal[1, 2.5, b"x", True], "b?": dict[str, int | None], "c?": t.union(t.complement(str), Literal["a"])},
]] + [t.from_json_schema({"type": "object", "properties": {
    "a": {"type": "integer", "minimum": 0}, "b": {"enum": [1, "a", None, 2.5, [1], {"a": 1}]},
    "c": {"type": "array", "items": {"type": "string", "pattern": "^a"}, "maxItems": 2}},
    "required": ["a"], "additionalProperties": {"type": "string"}})]

record_values = st.dictionaries(st.one_of(st.sampled_from(["a", "b", "c", "d"]), st.text(max_size=2), st.integers()),
                                values, max_size=5)


@st.composite
def records_and_values(draw):
    """A record validator and, as often as not, one of its members with one entry replaced or added."""
    validator = draw(st.sampled_from(RECORDS))
    if draw(st.booleans()):
        return validator, draw(record_values)
    value = dict(draw(members(validator)))
    if draw(st.booleans()):
        value[draw(st.one_of(st.sampled_from(sorted(map(str, value)) or ["a"]), st.text(max_size=2)))] = draw(values)
    return validator, value


@settings(max_examples=400, deadline=None)
@given(case=records_and_values())
def test_records_decided_natively_agree_with_explaining(case):
    validator, value = case
    member = validator.is_valid(value)
    try:
        validator.validate(value)
    except t.ValidationError:
        assert not member
    else:
        assert member
