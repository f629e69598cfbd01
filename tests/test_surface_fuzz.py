"""Random schemas built from every supported form, checked against random
values and JSON texts: nothing crashes, and the four checking entry points
agree with each other."""

import json
import math
from typing import Annotated, Any, Literal, Optional

import annotated_types as at
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import tarnwick as t

LEAVES = st.sampled_from([
    int, str, float, bool, None, bytes, Any, t.anything, t.nothing,
    Literal[1, 2, "a"], Literal["b"], Annotated[int, at.Gt(0)], Annotated[str, at.MinLen(2)],
    Annotated[float, at.Le(1.5)], Annotated[int, at.MultipleOf(3)],
])
HASHABLE_LEAVES = st.sampled_from([int, str, bytes, Literal[1, "a"], Annotated[int, at.Ge(0)]])


def _composites(inner):
    return st.one_of(
        inner.map(lambda s: list[s]),
        inner.map(lambda s: tuple[s, ...]),
        st.tuples(inner, inner).map(lambda p: tuple[p[0], p[1]]),
        st.tuples(inner, inner).map(lambda p: [p[0], p[1]]),
        inner.map(lambda s: dict[str, s]),
        HASHABLE_LEAVES.map(lambda s: set[s]),
        HASHABLE_LEAVES.map(lambda s: frozenset[s]),
        inner.map(lambda s: Optional[t.Validator(s)]),
        st.tuples(inner, inner).map(lambda p: {"a": p[0], "b?": p[1]}),
        st.tuples(inner, inner).map(lambda p: t.union(*p)),
        st.tuples(inner, inner).map(lambda p: t.intersection(*p)),
        inner.map(t.complement),
    )


SPECS = st.recursive(LEAVES, _composites, max_leaves=6)

JSON_VALUES = st.recursive(
    st.one_of(st.none(), st.booleans(), st.integers(min_value=-(2**70), max_value=2**70),
              st.floats(allow_nan=False, allow_infinity=False), st.sampled_from(["a", "b", "ab", "", "\u00e9"])),
    lambda inner: st.one_of(st.lists(inner, max_size=4),
                            st.dictionaries(st.sampled_from(["a", "b", "c"]), inner, max_size=3)),
    max_leaves=10,
)
PYTHON_VALUES = st.recursive(
    st.one_of(JSON_VALUES, st.binary(max_size=2), st.floats(), st.sampled_from([math.inf, -0.0])),
    lambda inner: st.one_of(st.tuples(inner, inner), st.frozensets(st.integers(-3, 3), max_size=3),
                            st.sets(st.sampled_from(["a", 1, b"x"]), max_size=3), st.lists(inner, max_size=3)),
    max_leaves=8,
)
FUZZ = settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])


def raises_validation_error(call) -> bool:
    try:
        call()
    except t.ValidationError as error:
        assert error.errors and all(item["code"] for item in error.errors)
        assert str(error)
        return True
    return False


@FUZZ
@given(spec=SPECS, value=PYTHON_VALUES)
def test_python_values(spec, value):
    validator = t.Validator(spec)
    member = validator.is_valid(value)
    assert raises_validation_error(lambda: validator.validate(value)) is not member
    assert raises_validation_error(lambda: validator.validate(value, fail_fast=True)) is not member
    assert (value in validator) is member
    assert t.Validator(eval(repr(validator), NAMESPACE)) == validator


@FUZZ
@given(spec=SPECS, document=JSON_VALUES)
def test_json_texts(spec, document):
    validator = t.Validator(spec)
    text = json.dumps(document)
    member = validator.is_valid_json(text)
    assert member is validator.is_valid(json.loads(text))
    assert member is validator.is_valid_json(text.encode())
    assert raises_validation_error(lambda: validator.validate_json(text)) is not member
    if member:
        assert validator.load(text) == json.loads(text)


NAMESPACE = {
    **{name: getattr(t, name) for name in t.__all__}, "Literal": Literal, "Annotated": Annotated, "Any": Any,
    **{name: getattr(at, name) for name in ("Gt", "Ge", "Lt", "Le", "MultipleOf", "MinLen", "MaxLen")},
}
