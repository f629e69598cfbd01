"""Soundness of the relation decision against sampled values: whenever the
answer is "subset", no sampled member of the left side is outside the right
side; whenever a schema is reported empty, no sample belongs to it; whenever
the answer is "not_subset", the table's known truth agrees. Samples are
generated from the left side's spec and judged by `is_valid`."""

import types
import typing
from typing import Annotated, Literal, Union

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from tarnwick import Validator, complement, intersection, nothing, recursive, union

annotated_types = pytest.importorskip("annotated_types")
Gt, Lt, Ge, MinLen, MaxLen = (annotated_types.Gt, annotated_types.Lt, annotated_types.Ge, annotated_types.MinLen,
                              annotated_types.MaxLen)

SCALARS = st.one_of(st.none(), st.booleans(), st.integers(-5, 5), st.floats(allow_nan=False, width=32),
                    st.text(max_size=3), st.binary(max_size=3))
ANY_VALUE = st.recursive(SCALARS, lambda inner: st.one_of(
    st.lists(inner, max_size=3), st.lists(inner, max_size=3).map(tuple),
    st.dictionaries(st.text(max_size=2), inner, max_size=3)), max_leaves=6)


def values_for(spec):
    """A strategy drawing values shaped like `spec` (members and near misses)."""
    origin, args = typing.get_origin(spec), typing.get_args(spec)
    if spec is None:
        return st.none()
    if spec in (int, bool, float, str, bytes):
        return {int: st.integers(-5, 5), bool: st.booleans(), float: st.floats(allow_nan=False, width=32),
                str: st.text(max_size=3), bytes: st.binary(max_size=3)}[spec]
    if origin is Literal:
        return st.sampled_from(args)
    if origin in (Union, types.UnionType):
        return st.one_of(*[values_for(a) for a in args])
    if origin is Annotated:
        return values_for(args[0])
    if origin is list:
        return st.lists(values_for(args[0]), max_size=4)
    if origin is tuple:
        if len(args) == 2 and args[1] is Ellipsis:
            return st.lists(values_for(args[0]), max_size=4).map(tuple)
        return st.tuples(*[values_for(a) for a in args])
    if origin is dict:
        return st.dictionaries(values_for(args[0]), values_for(args[1]), max_size=3)
    if isinstance(spec, dict):
        required = {k: values_for(v) for k, v in spec.items() if not k.endswith("?")}
        optional = {k[:-1]: values_for(v) for k, v in spec.items() if k.endswith("?")}
        return st.fixed_dictionaries(required, optional=optional)
    return ANY_VALUE


tree = recursive(lambda t: union(int, list[t]))
wide_tree = recursive(lambda t: union(int, float, list[t]))

# (left spec, right spec, is the left a subset of the right)
PAIRS = [
    (bool, int, True),
    (int, bool, False),
    (int | str, str | int | bytes, True),
    (int | str, int, False),
    (list[bool], list[int], True),
    (list[int], list[bool], False),
    (tuple[int, str], tuple[int] | tuple[int, str], True),
    (tuple[int, str], tuple[int, int] | tuple[str, str], False),
    (tuple[int | str, str], tuple[int, str] | tuple[str, str], True),
    (tuple[int, ...], list[int], False),
    (Literal["a", "b"], str, True),
    (Literal["a", "b", 1], str, False),
    (Literal[1, 2], Literal[1, 2, 3], True),
    (Literal[1], Literal[True], False),
    ({"a": int}, {"a": int, "b?": str}, True),
    ({"a": int}, {"a": int, "b": str}, False),
    ({"a": int, "b": str}, {"a": int}, False),
    ({"a": bool, "b?": bytes}, dict[str, int | bytes], True),
    ({"a?": int}, {"a": int}, False),
    (dict[str, int], dict[str, int | None], True),
    (dict[str, int | None], dict[str, int], False),
    (Annotated[int, Ge(5)], Annotated[int, Gt(1)], True),
    (Annotated[int, Gt(1)], Annotated[int, Ge(5)], False),
    (Annotated[str, MinLen(2)], Annotated[str, MinLen(1)], True),
    (Annotated[list[int], MaxLen(2)], list[int], True),
    (list[int], Annotated[list[int], MinLen(1)], False),
    (int, complement(str), True),
    (int | str, complement(str), False),
    (float, intersection(complement(int), complement(str)), True),
    (list[int], tree, True),
    (list[float], tree, False),
    (tree, wide_tree, True),
    (wide_tree, tree, False),
    (int | None, int | float | None, True),
    (None, int, False),
]


@pytest.mark.parametrize("left, right, truth", PAIRS)
@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(data=st.data())
def test_inclusion_is_sound(left, right, truth, data):
    sub, sup = Validator(left), Validator(right)
    answer = sub.relation_to(right)
    if answer == "not_subset":
        assert truth is False
    if answer == "subset":
        assert truth is True
    value = data.draw(st.one_of(values_for(left), ANY_VALUE))
    if answer == "subset" and sub.is_valid(value):
        assert sup.is_valid(value), value


EMPTY_CANDIDATES = [
    intersection(int, str),
    Annotated[int, Gt(1), Lt(2)],
    Annotated[int, Gt(1), Lt(9)],
    Annotated[float, Gt(1), Lt(2)],
    {"a": nothing},
    {"a?": nothing},
    tuple[int, nothing],
    list[nothing],
    Annotated[set[bool], MinLen(3)],
    recursive(lambda t: tuple[int, t]),
    recursive(lambda t: int | tuple[int, t]),
    complement(int | complement(int)),
    intersection(list[int], Annotated[list[int], MinLen(1)], list[str]),
    intersection({"a": int}, {"b": int}),
    intersection({"a": int}, {"b": int, "a?": int}),
]


@pytest.mark.parametrize("schema", EMPTY_CANDIDATES, ids=range(len(EMPTY_CANDIDATES)))
@settings(max_examples=60, deadline=None)
@given(data=st.data())
def test_emptiness_is_sound(schema, data):
    v = Validator(schema)
    value = data.draw(st.one_of(values_for(schema), ANY_VALUE))
    if v.is_empty():
        assert not v.is_valid(value), value
        assert v.relation_to(nothing) == "subset"
