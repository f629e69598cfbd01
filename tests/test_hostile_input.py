"""Hostile values never crash or hang a check: each case ends in its
documented answer or error, and the process stays usable afterwards."""

import dataclasses
import sys
from typing import Annotated, Any, Literal

import annotated_types as at
import pytest

import tarnwick as t


class RaisingEq:
    """Hashes like "a", so a record lookup of "a" has to compare with it;
    armed only once the dict holding it is built."""

    error = None

    def __hash__(self):
        return hash("a")

    def __eq__(self, other):
        if self.error is not None:
            raise self.error
        return False


class NotABool:
    def __bool__(self):
        raise ValueError("no truth value")


class EqReturnsNotABool:
    def __eq__(self, other):
        return NotABool()

    __hash__ = object.__hash__


class RaisingSet(set):
    """Its own iteration and length raise; the check reads the set's storage."""

    def __iter__(self):
        raise ValueError("never iterated")

    def __len__(self):
        raise ValueError("never measured")


class Meta(type):
    def __instancecheck__(cls, instance):
        return instance.answer()


class Checked(metaclass=Meta):
    pass


class Answers:
    def __init__(self, answer):
        self.answer = answer


@dataclasses.dataclass
class Point:
    x: int


class RaisingPoint(Point):
    """A Point whose field is a property that raises."""

    def __init__(self, error):
        self.error = error

    @property
    def x(self):
        raise self.error


def raise_(error):
    raise error


def test_a_key_whose_eq_raises_is_not_taken_for_the_field():
    v = t.Validator({"a": int})
    key = RaisingEq()
    value = {key: 1, "a": 1}
    key.error = ValueError()
    assert not v.is_valid(value)
    with pytest.raises(t.ValidationError) as caught:
        v.validate(value)
    assert "extra_forbidden" in {item["code"] for item in caught.value.errors}


@pytest.mark.parametrize(
    "validator, value, member",
    [
        (t.Validator(Literal["a"]), EqReturnsNotABool(), False),
        (t.Validator(set[int]), RaisingSet({1, 2}), True),
        (t.Validator(set[str]), RaisingSet({1}), False),
        (t.Validator(Checked), Answers(lambda: True), True),
        (t.Validator(Checked), Answers(lambda: "truthy"), True),
        (t.Validator(Checked), Answers(lambda: raise_(ValueError())), False),
        (t.Validator(Checked), Answers(lambda: NotABool()), False),
        (t.Validator(Point), RaisingPoint(ValueError()), False),
        (t.Validator(Point), RaisingPoint(AttributeError()), False),
    ],
)
def test_lying_and_raising_protocols(validator, value, member):
    assert validator.is_valid(value) is member
    if member:
        validator.validate(value)
    else:
        with pytest.raises(t.ValidationError) as caught:
            validator.validate(value)
        assert caught.value.errors and str(caught.value)


@pytest.mark.parametrize(
    "check",
    [
        lambda: t.Validator(Checked).is_valid(Answers(lambda: raise_(KeyboardInterrupt()))),
        lambda: t.Validator(Point).validate(RaisingPoint(KeyboardInterrupt())),
        lambda: t.Validator(Annotated[int, at.Predicate(lambda x: raise_(KeyboardInterrupt()))]).validate(1),
        lambda: t.Validator(list[Annotated[int, at.Predicate(lambda x: raise_(KeyboardInterrupt()))]]).is_valid([1]),
    ],
)
def test_a_keyboard_interrupt_from_user_code_propagates(check):
    with pytest.raises(KeyboardInterrupt):
        check()
    assert t.Validator(list[int]).is_valid([1, 2])  # still usable


def test_values_mutated_by_the_check_are_reported():
    items = [1, 2, 3]
    grow = t.Validator(list[Annotated[int, at.Predicate(lambda x: items.append(0) is None)]])
    with pytest.raises(t.ValidationError) as caught:
        grow.validate(items)
    assert caught.value.code == "mutated_during_validation"

    record = {"a": 1, "b": 2}
    shrink = t.Validator(dict[str, Annotated[int, at.Predicate(lambda x: record.clear() is None)]])
    assert not shrink.is_valid(record)


def test_a_check_may_reenter_the_validator():
    inner = t.Validator(list[int])
    outer = t.Validator(Annotated[list[Any], at.Predicate(inner.is_valid)])
    assert outer.is_valid([1, 2]) and not outer.is_valid([1, "x"])
    raising = t.Validator(Annotated[list[Any], at.Predicate(lambda x: inner.validate(x) is None)])
    assert raising.is_valid([1]) and not raising.is_valid(["x"])


def test_cyclic_values():
    nested = t.recursive(lambda s: list[s] | int)
    cycle = [1]
    cycle.append(cycle)
    assert not nested.is_valid(cycle)
    with pytest.raises(t.ValidationError) as caught:
        nested.validate(cycle)
    assert "recursion_loop" in {item["code"] for item in caught.value.errors}
    assert t.Validator(list[Any]).is_valid(cycle)

    record = {}
    record["self"] = record
    assert not t.recursive(lambda s: dict[str, s]).is_valid(record)
    assert str(t.Validator(dict[str, int]).is_valid(record)) == "False"


def test_values_nested_past_every_limit():
    nested = t.recursive(lambda s: list[s] | int)
    deep = 0
    for _ in range(10_000):
        deep = [deep]
    assert not nested.is_valid(deep)
    with pytest.raises(t.ValidationError) as caught:
        nested.validate(deep)
    assert {item["code"] for item in caught.value.errors} & {"recursion_limit"}
    assert t.Validator(list[Any]).is_valid(deep)


def test_specs_nested_past_the_frontend_guard():
    spec = int
    for _ in range(1000):
        spec = list[spec]
    with pytest.raises(NotImplementedError, match="too deep to compile"):
        t.Validator(spec)
    record = int
    for _ in range(1000):
        record = {"a": record}
    with pytest.raises(NotImplementedError, match="too deep to compile"):
        t.Validator(record)


def test_huge_integers():
    huge = 10 ** 5000
    assert t.Validator(int).is_valid(huge)
    assert t.Validator(Annotated[int, at.Gt(0)]).is_valid(huge)
    assert not t.Validator(Literal[1, 2]).is_valid(huge)
    for validator in (t.Validator(float), t.Validator(Literal[1, 2]), t.Validator(Annotated[int, at.Lt(0)])):
        with pytest.raises(t.ValidationError) as caught:
            validator.validate(huge)
        assert len(caught.value.errors[0]["value"]) <= 83 and str(caught.value)


def test_lone_surrogates_in_keys_and_texts():
    lone = "\ud800"
    assert t.Validator(dict[str, int]).is_valid({lone: 1})
    assert t.Validator(Literal[lone, "a"]).is_valid(lone)
    assert not t.Validator(Literal["a", "b"]).is_valid(lone)
    for validator, value in [
        (t.Validator({"a": int}), {"a": 1, lone: 2}),
        (t.Validator(dict[str, int]), {lone: lone}),
        (t.Validator(int), lone),
    ]:
        with pytest.raises(t.ValidationError) as caught:
            validator.validate(value)
        error = caught.value
        assert error.errors and str(error) and repr(error.path) is not None


def test_the_process_is_usable_after_all_of_the_above():
    assert t.Validator({"a": list[int]}).is_valid({"a": [1]})
    assert sys.getrecursionlimit() > 0


@pytest.mark.parametrize(
    "validator, text",
    [
        (t.recursive(lambda s: list[s] | int), "[" * 100_000 + "]" * 100_000),
        (t.Validator(Any), "{\"a\":" * 100_000 + "1" + "}" * 100_000),
        (t.Validator(int), "1" * 20_000),
        (t.Validator(float), "1" + "0" * 400 + ".5"),
        (t.Validator(str), '"\\ud800"'),
        (t.Validator(dict[str, int]), '{"\\udc00\\ud800": 1}'),
        (t.Validator(str), b'"\xed\xa0\x80"'),
        (t.Validator(list[int]), "[1, 2" + ", 3" * 100_000),
    ],
)
def test_hostile_json_texts(validator, text):
    member = validator.is_valid_json(text)
    try:
        validator.validate_json(text)
    except t.ValidationError as error:
        assert not member and error.errors and str(error)
    else:
        assert member
