"""Record rewrites (open, close) and the deprecated simplify."""

import warnings

import pytest

import tarnwick as t
from tarnwick import Validator, anything, complement, intersection, nothing, recursive, union


@pytest.fixture(autouse=True)
def quiet_deprecation():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        yield


MEMBERSHIP = [
    # (schema, rewrite, value, member)
    ({"a": int}, "open", {"a": 1, "b": "x"}, True),
    ({"a": int}, "open", {"a": "x"}, False),
    ({"a?": int}, "open", {"a": "x"}, False),
    ({"a?": int}, "open", {"b": b"x"}, True),
    (union({}, {"a": int}), "open", {"a": "x"}, True),
    (dict[str, int], "open", {1: "x"}, True),
    (dict[str, int], "open", {"k": "x"}, False),
    (dict, "close", {}, True),
    (dict, "close", {"a": 1}, False),
    (list[{"a": int}], "open", [{"a": 1, "z": None}], True),
    (intersection({"a": int}, {"a": int}), "open", {"a": 1, "b": 2}, True),
    (recursive(lambda r: {"next?": r}), "open", {"next": {"other": 1}}, True),
    (recursive(lambda r: {"next?": r}), "close", {"next": {"other": 1}}, False),
    (dict[str, {"a": int}], "open", {"k": {"a": 1, "b": 2}}, False),  # clause values are not rewritten
]


@pytest.mark.parametrize("schema, rewrite, value, member", MEMBERSHIP)
def test_rewritten_membership(schema, rewrite, value, member):
    assert getattr(Validator(schema), rewrite)().is_valid(value) is member


def test_open_then_close():
    opened = Validator({"a": int}).open()
    closed = opened.close()
    assert closed.is_valid({"a": 1}) and not closed.is_valid({"a": 1, "b": "x"})
    assert closed == Validator({"a": int})


EQUALITIES = [
    (lambda: Validator(dict[str, int]).close(), lambda: Validator(dict[str, int])),
    (lambda: Validator({}).open(), lambda: Validator(dict)),
    (lambda: Validator({"a?": nothing}).open(), lambda: Validator({}).open()),
    (lambda: Validator({"a": int}).open().open(), lambda: Validator({"a": int}).open()),
    (lambda: Validator(dict[str, int]).open().open(), lambda: Validator(dict[str, int]).open()),
    (lambda: Validator({"a": int}).close().close(), lambda: Validator({"a": int}).close()),
    (lambda: intersection(int, str).simplify(), lambda: nothing),
    (lambda: intersection(list[int], dict[str, int]).simplify(), lambda: nothing),
    (lambda: union(int, complement(int)).simplify(), lambda: anything),
    (lambda: complement(union(int, str)).simplify(), lambda: intersection(complement(int), complement(str))),
    (
        lambda: union(None, bool, int, float, str, bytes,
                      complement(union(None, bool, int, float, str, bytes))).simplify(),
        lambda: anything,
    ),
]


@pytest.mark.parametrize("made, expected", EQUALITIES)
def test_rewrite_equalities(made, expected):
    assert made() == expected()


def test_rewrites_leave_the_receiver_unchanged():
    v = Validator({"a": int})
    before = repr(v)
    v.open(), v.close(), v.simplify()
    assert repr(v) == before


def test_simplify_warns_first():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        intersection(int, str).simplify()
    assert [w.category for w in caught] == [DeprecationWarning]
    assert str(caught[0].message).startswith("Validator.simplify is deprecated")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(DeprecationWarning):
            intersection(int, str).simplify()


def test_simplify_keeps_the_set():
    v = union(list[int], complement(intersection(str, complement(bytes))))
    s = v.simplify()
    for value in ([1], ["x"], "x", b"x", 3, None):
        assert s.is_valid(value) is v.is_valid(value)
    assert s.is_equivalent(v)


def test_signatures():
    for name in ("open", "close", "simplify"):
        assert getattr(Validator, name).__text_signature__ == "($self)"
