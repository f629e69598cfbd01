"""Checking Python values: validate, is_valid, ensure and `in`, on scalars,
literals, classes and the set operators, with the violations they report."""

import enum
import sys
import threading
from typing import Literal

import pytest

import tarnwick as t
from tarnwick import ValidationError, Validator, complement, intersection, union


def failure(validator, value, **options):
    with pytest.raises(ValidationError) as raised:
        validator.validate(value, **options)
    return raised.value


class IntChild(int):
    pass


class StrChild(str):
    pass


class FloatChild(float):
    pass


class BytesChild(bytes):
    pass


class Color(enum.Enum):
    RED = 1


SCALARS = [
    # spec, members, non-members
    (None, [None], [0, False, "", "None"]),
    (bool, [True, False], [0, 1, "True", None]),
    (int, [0, -5, 10**40, True, IntChild(3)], [1.0, "1", None, b"1"]),
    (float, [1.5, -0.0, float("nan"), FloatChild(2)], [1, True, "1.5"]),
    (str, ["", "x", StrChild("y")], [b"x", 1, None]),
    (bytes, [b"", b"x", BytesChild(b"y")], [bytearray(b"x"), memoryview(b"x"), "x"]),
    (t.anything, [None, object(), 1, [1]], []),
    (t.nothing, [], [None, 0, object()]),
]


@pytest.mark.parametrize("spec, members, others", SCALARS)
def test_scalar_membership(spec, members, others):
    v = Validator(spec)
    for value in members:
        assert v.is_valid(value) and value in v
        v.validate(value)
        assert v.ensure(value) is value
    for value in others:
        assert not v.is_valid(value) and value not in v
        with pytest.raises(ValidationError):
            v.validate(value)


@pytest.mark.parametrize(
    "spec, value, code, expected, shown",
    [
        (None, 0, "none_type", "None", "0"),
        (bool, 1, "bool_type", "bool", "1"),
        (int, "x", "int_type", "int", "'x'"),
        (float, 1, "float_type", "float", "1"),
        (str, b"x", "string_type", "str", "b'x'"),
        (bytes, bytearray(b"x"), "bytes_type", "bytes", "bytearray(b'x')"),
        (t.nothing, 1, "no_match", "nothing", "1"),
        (Literal["a"], "b", "literal_error", "the literal 'a'", "'b'"),
        (Color, 1, "instance_type", "Color", "1"),
        (complement(int), 3, "unexpected_match", "not int", "3"),
    ],
)
def test_one_violation_per_leaf(spec, value, code, expected, shown):
    err = failure(Validator(spec), value)
    assert err.errors == (
        {
            "code": code,
            "path": (),
            "message": f"expected {expected}, got {shown} [{code}]",
            "expected": expected,
            "value": shown,
        },
    )
    assert str(err) == err.message and err.args == (err.message,)
    assert (err.code, err.path, err.expected, err.value) == (code, (), expected, shown)


def test_literals_compare_exact_types_then_equality():
    v = Validator(Literal[1, 2, "a"])  # decided through the literal sets
    assert [v.is_valid(x) for x in (1, 2, "a", True, 1.0, "b", 3, IntChild(1), StrChild("a"))] == [
        True, True, True, False, False, False, False, False, False,
    ]
    assert Validator(Literal[True]).is_valid(True) and not Validator(Literal[True]).is_valid(1)
    wide = Validator(Literal[1, 10**30, "\ud800"])  # members the literal sets cannot hold
    assert wide.is_valid(10**30) and wide.is_valid("\ud800") and not wide.is_valid(10**30 + 1)
    assert Validator(Literal[Color.RED]).is_valid(Color.RED) and not Validator(Literal[Color.RED]).is_valid(1)


class Token:
    """A constant of a user class: equality is the class's own."""

    calls = 0

    def __init__(self, key, error=None):
        self.key, self.error = key, error

    def __eq__(self, other):
        Token.calls += 1
        if self.error is not None or getattr(other, "error", None) is not None:
            raise (self.error or other.error)
        return isinstance(other, Token) and self.key == other.key

    __hash__ = None


def test_a_user_literal_is_compared_with_its_eq():
    v = Validator(Token("k"))
    assert v.is_valid(Token("k")) and not v.is_valid(Token("other"))
    Token.calls = 0
    assert not v.is_valid("k")  # another type: no comparison runs
    assert Token.calls == 0


@pytest.mark.parametrize("error", [ValueError("no"), TypeError("no"), LookupError("no")])
def test_an_ordinary_exception_in_eq_is_a_non_member(error):
    v = Validator(Token("k"))
    assert not v.is_valid(Token("k", error))
    assert failure(v, Token("k", error)).code == "literal_error"
    assert complement(v).is_valid(Token("k", error))


@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit, MemoryError, RecursionError, GeneratorExit])
def test_fatal_exceptions_propagate_from_every_entry_point(error):
    v = Validator(Token("k"))
    bad = Token("k", error("stop"))
    for check in (v.is_valid, v.validate, v.ensure, lambda x: x in v, lambda x: v.validate(x, fail_fast=True)):
        with pytest.raises(error):
            check(bad)
    # ... also from inside set operators that only decide
    with pytest.raises(error):
        complement(v).is_valid(bad)
    with pytest.raises(error):
        union(v, str).validate(bad)


class Meta(type):
    def __instancecheck__(cls, instance):
        if instance == "boom":
            raise ValueError("boom")
        if instance == "stop":
            raise KeyboardInterrupt
        return instance == "yes"


class Checked(metaclass=Meta):
    pass


def test_instance_runs_the_full_isinstance_protocol():
    v = Validator(Checked)
    assert v.is_valid("yes") and not v.is_valid("no") and not v.is_valid("boom")
    assert failure(v, "boom").expected == "Checked"
    with pytest.raises(KeyboardInterrupt):
        v.is_valid("stop")


def test_union_of_kinds_reports_the_alternatives():
    err = failure(Validator(int | str), 1.5)
    assert err.errors == (
        {
            "code": "union_error",
            "path": (),
            "message": "expected one of: int, str, got 1.5 [union_error]",
            "expected": "one of: int, str",
            "value": "1.5",
        },
    )


def test_union_alternatives_describe_each_member_kind():
    v = union(None, Literal["a", 3], Color, complement(int), intersection(int, complement(bool)))
    expected = failure(v, True).expected  # in normal form order
    assert expected == "one of: None, the literal 'a', the literal 3, intersection, not int, Color"


def test_union_alternatives_stop_after_64():
    members = Literal[tuple(f"v{i:02}" for i in range(70))]
    err = failure(Validator(members), 0)
    shown = [f"the literal 'v{i:02}'" for i in range(64)]
    assert err.expected == "one of: " + ", ".join(shown) + ", ..."
    exactly = Validator(Literal[tuple(f"v{i:02}" for i in range(64))])
    assert failure(exactly, 0).expected == "one of: " + ", ".join(shown)


def test_union_members_past_the_64th_are_still_tried():
    classes = [type(f"C{i}", (), {}) for i in range(70)]
    v = union(*classes)
    assert v.is_valid(classes[69]())
    v.validate(classes[69]())
    assert failure(v, 1).code == "union_error"


def test_intersection_and_complement():
    not_bool = intersection(int, complement(bool))
    assert not_bool.is_valid(1) and not not_bool.is_valid(True) and not not_bool.is_valid("x")
    assert failure(not_bool, "x").code == "int_type"  # the first member failed the value as a whole
    err = failure(not_bool, True)
    assert (err.code, err.expected) == ("unexpected_match", "not bool")
    assert intersection().is_valid(object())  # no member: everything
    assert complement(complement(int)).is_valid(3)


def test_a_value_whose_repr_fails_is_unrepresentable():
    class Opaque:
        def __repr__(self):
            raise ValueError

    assert failure(Validator(int), Opaque()).value == "<unrepresentable>"


def test_a_fatal_repr_propagates_from_validate():
    class Interrupting:
        def __repr__(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        Validator(int).validate(Interrupting())
    assert not Validator(int).is_valid(Interrupting())  # deciding never renders


def test_long_values_are_cut_to_80_characters():
    err = failure(Validator(int), "x" * 200)
    assert err.value == "'" + "x" * 79 + "..."


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda v: v.validate(1, True), r"validate\(\) takes exactly 1 positional argument \(2 given\)"),
        (lambda v: v.validate(), r"validate\(\) missing required argument 'obj' \(pos 1\)"),
        (lambda v: v.validate(1, fail_fast=1), r"validate\(\) argument 'fail_fast' must be bool, not int"),
        (lambda v: v.validate(1, fail_fast=None), r"argument 'fail_fast' must be bool, not NoneType"),
        (lambda v: v.validate(1, quick=True), r"validate\(\) got an unexpected keyword argument 'quick'"),
        (lambda v: v.validate(obj=1), r"validate\(\) missing required argument 'obj'"),
        (lambda v: v.is_valid(), r"is_valid\(\) takes exactly one argument \(0 given\)"),
        (lambda v: v.ensure(1, 2), r"ensure\(\) takes exactly one argument \(2 given\)"),
        (lambda v: v.is_valid(obj=1), r"is_valid\(\) takes no keyword arguments"),
    ],
)
def test_argument_binding(call, message):
    with pytest.raises(TypeError, match=message):
        call(Validator(int))


def numpy_like_bool(name):
    """A stand-in for NumPy's boolean scalar: a type named like it in module numpy."""

    def truth(self):
        return self.value

    return type(name, (), {"__module__": "numpy", "__init__": lambda self, v: setattr(self, "value", v),
                           "__bool__": truth})


@pytest.mark.parametrize("name", ["bool", "bool_"])
def test_fail_fast_accepts_numpy_bools_by_truth(name):
    scalar = numpy_like_bool(name)
    v = Validator(list[int])
    assert v.validate([1], fail_fast=scalar(True)) is None
    assert len(failure(v, ["a", "b"], fail_fast=scalar(True)).errors) == 1
    assert len(failure(v, ["a", "b"], fail_fast=scalar(False)).errors) == 2
    with pytest.raises(TypeError, match="argument 'fail_fast' must be bool, not int8"):
        v.validate([1], fail_fast=numpy_like_bool("int8")(True))


def test_methods_and_docstrings():
    names = [name for name in ("validate", "is_valid", "ensure") if name in Validator.__dict__]
    assert names == ["validate", "is_valid", "ensure"]
    assert Validator.validate.__text_signature__ == "($self, obj, /, *, fail_fast=False)"
    assert Validator.is_valid.__text_signature__ == "($self, obj, /)"
    assert Validator.ensure.__text_signature__ == "($self, obj, /)"
    assert Validator.validate.__doc__.startswith(
        "Validate `obj`, raising `ValidationError` if it is not a member of the\nschema's set."
    )
    assert Validator.is_valid.__doc__.startswith("Whether `obj` is a member of the schema's set.")
    assert Validator.ensure.__doc__.startswith("Validate `obj` and return it unchanged.")


def test_errors_pickle_as_plain_data():
    import pickle

    err = failure(Validator(int | str), 1.5)
    copy = pickle.loads(pickle.dumps(err))
    assert str(copy) == str(err) and copy.errors == err.errors and "_failures" not in copy.__dict__


def test_concurrent_first_checks_fill_the_precompute_once():
    v = Validator(Literal[tuple(range(200))] | Literal["a", "b"])
    results = []
    barrier = threading.Barrier(8)

    def run():
        barrier.wait()
        results.append(all(v.is_valid(i) for i in range(200)) and v.is_valid("a") and not v.is_valid(200))

    threads = [threading.Thread(target=run) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [True] * 8


def test_a_copy_fills_its_own_precompute():
    import copy

    v = Validator(Literal["a", "b"])
    assert v.is_valid("a")
    assert copy.copy(v).is_valid("a") and not copy.deepcopy(v).is_valid("c")


def test_a_raised_error_builds_each_attribute_on_first_access():
    import json

    err = failure(Validator(dict[int, str]), {10**30: 1, 2: None})
    assert set(err.__dict__) == {"_failures"}
    assert err.code == "string_type"
    assert set(err.__dict__) == {"_failures", "code"}
    assert err.path == (10**30,) and "path" in err.__dict__ and "errors" not in err.__dict__
    assert err.errors[1]["path"] == (2,)
    assert json.loads(json.dumps(err.errors))[0]["path"] == [10**30]
    assert (err.code, err.path, err.message) == (
        err.errors[0]["code"], err.errors[0]["path"], err.errors[0]["message"],
    )
    fresh = failure(Validator(int), "x")
    del fresh._failures
    assert fresh.code == "" and fresh.errors == ()


def test_the_precompute_names_are_visible_to_the_collector():
    import gc

    name = "".join(["field", "_only_here"])  # not a constant of this module
    v = Validator({name: int})
    assert not any(r == name for r in gc.get_referents(v) if isinstance(r, str))
    assert v.is_valid({name: 1})
    assert name in [r for r in gc.get_referents(v) if isinstance(r, str)]
