"""A validator's repr: the annotation text that rebuilds its schema, shown in
the schema's normal form, with fallbacks wherever the interpreter cannot
render a constant or a class."""

import enum
import typing
from typing import Literal

import pytest

from tarnwick import Validator, anything, complement, intersection, nothing, recursive, union


class Color(enum.Enum):
    RED = 1


@typing.runtime_checkable
class Closable(typing.Protocol):
    def close(self) -> None: ...


class Outer:
    class Inner:
        pass


class Plain:
    pass


class Other:
    pass


UserId = typing.NewType("UserId", int)


@pytest.mark.parametrize(
    "spec, text",
    [
        (object, "anything"),
        (typing.Any, "Any"),
        (typing.Never, "nothing"),
        (typing.NoReturn, "nothing"),
        (None, "None"),
        (type(None), "None"),
        (bool, "bool"),
        (int, "int"),
        (float, "float"),
        (str, "str"),
        (bytes, "bytes"),
        (list, "list[anything]"),
        (tuple, "tuple[anything, ...]"),
        (set, "set[anything]"),
        (frozenset, "frozenset[anything]"),
        (dict, "dict[anything, anything]"),
        (UserId, "int"),
        (Validator(int | None), "None | int"),
    ],
)
def test_leaves_and_bare_containers(spec, text):
    assert repr(Validator(spec)) == text


def test_module_constants_and_empty_combinations():
    assert repr(anything) == "anything"
    assert repr(nothing) == "nothing"
    assert repr(union()) == "nothing"
    assert repr(intersection()) == "anything"


@pytest.mark.parametrize(
    "spec, text",
    [
        (5, "Literal[5]"),
        ("x", "Literal['x']"),
        (b"x", "Literal[b'x']"),
        (True, "Literal[True]"),
        (1.5, "Literal[1.5]"),
        (..., "Literal[Ellipsis]"),
        (Color.RED, "Literal[<Color.RED: 1>]"),
        (Literal["it's"], 'Literal["it\'s"]'),
        (Literal["\n"], "Literal['\\n']"),
    ],
)
def test_constants_print_as_their_repr(spec, text):
    assert repr(Validator(spec)) == text


class _ReprRaises:
    def __repr__(self):
        raise RuntimeError("no repr")


class _ReprNotStr:
    def __repr__(self):
        return 42


class _LongRepr:
    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


@pytest.mark.parametrize(
    "constant, text",
    [
        (_ReprRaises(), "Literal[<unrepresentable>]"),
        (_ReprNotStr(), "Literal[<unrepresentable>]"),
        ("a" * 100, "Literal['" + "a" * 79 + "...]"),
        (_LongRepr("x" * 80), "Literal[" + "x" * 80 + "]"),  # exactly at the bound: kept
        (_LongRepr("x" * 81), "Literal[" + "x" * 80 + "...]"),
        (_LongRepr("é" * 81), "Literal[" + "é" * 80 + "...]"),  # counted in characters
    ],
)
def test_constant_text_is_bounded_and_never_fails(constant, text):
    v = Validator(constant)
    assert repr(v) == text
    assert repr(v) == text  # no error was left pending by the first call


def test_a_failing_constant_does_not_spoil_its_neighbours():
    v = union(Literal[1], _ReprRaises(), str)
    assert repr(v) == "str | Literal[1] | Literal[<unrepresentable>]"


class _NameNotStr(type):
    @property
    def __name__(cls):
        return 42


class _NameRaises(type):
    @property
    def __name__(cls):
        raise RuntimeError("no name")


class _NameRaisesReprToo(_NameRaises):
    def __repr__(cls):
        raise RuntimeError("no repr either")


class _NameIsStrSubclass(type):
    class Name(str):
        pass

    @property
    def __name__(cls):
        return _NameIsStrSubclass.Name("Renamed")


def _class_with(metaclass, repr_text=None):
    namespace = {}
    if repr_text is not None:
        metaclass = type("Meta", (metaclass,), {"__repr__": lambda cls: repr_text})
    return metaclass("Odd", (), namespace)


@pytest.mark.parametrize(
    "cls, text",
    [
        (Plain, "Plain"),
        (Outer.Inner, "Inner"),  # the bare name, not the qualified path
        (Color, "Color"),
        (Closable, "Closable"),
        (type("Ünïcode", (), {}), "Ünïcode"),
        (_class_with(_NameNotStr, "<the odd class>"), "<the odd class>"),
        (_class_with(_NameRaises, "<still odd>"), "<still odd>"),
        (_class_with(_NameRaises, "y" * 100), "y" * 80 + "..."),
        (_class_with(_NameRaisesReprToo), "<unrepresentable>"),
        (_class_with(_NameIsStrSubclass), "Renamed"),
    ],
    ids=lambda item: item if isinstance(item, str) else "",  # reading some names raises
)
def test_classes_print_as_their_name(cls, text):
    v = Validator(cls)
    assert repr(v) == text
    assert repr(v) == text


def test_the_default_class_repr_is_used_when_the_name_is_unusable():
    cls = _NameNotStr("Odd", (), {})
    assert repr(Validator(cls)) == type.__repr__(cls)


@pytest.mark.parametrize(
    "spec, text",
    [
        (int | None, "None | int"),
        (Literal["x"] | int, "int | Literal['x']"),
        (bytes | str | float | int | bool | None, "None | bool | int | float | str | bytes"),
        (Literal[1] | list | str | Plain | dict, "str | Literal[1] | list[anything] | dict[anything, anything] | Plain"),
        (Literal["b", "a"], "Literal['a'] | Literal['b']"),
        (Literal["a", "b"], "Literal['a'] | Literal['b']"),
        (Literal["é", "z"], "Literal['z'] | Literal['é']"),  # UTF-8 bytes compare unsigned
        (Literal[b"b", "b", 2], "Literal['b'] | Literal[2] | Literal[b'b']"),
        (Literal[12, 1], "Literal[1] | Literal[12]"),  # a constant text that is a prefix comes first
    ],
)
def test_unions_print_members_in_normal_form(spec, text):
    assert repr(Validator(spec)) == text


def test_literal_order_does_not_depend_on_pool_order():
    later_first = Validator(Literal["b"]) | Literal["a"]
    earlier_first = Validator(Literal["a"]) | Literal["b"]
    texts = {repr(later_first), repr(earlier_first), repr(union(Literal["c"], "b", "a", int))}
    assert texts == {"Literal['a'] | Literal['b']", "int | Literal['a'] | Literal['b'] | Literal['c']"}
    # Only the run of literals moves; the members around it keep their places.
    assert repr(union("b", list, "a", None)) == "None | Literal['a'] | Literal['b'] | list[anything]"


def test_literals_with_equal_texts_are_each_printed():
    v = union(_LongRepr("same"), _LongRepr("same"))
    assert repr(v) == "Literal[same] | Literal[same]"


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: complement(int), "complement(int)"),
        (lambda: complement(int | str), "complement(int | str)"),
        (lambda: complement(Literal["a"]), "complement(Literal['a'])"),
        (lambda: complement(complement(int)), "int"),
        (lambda: intersection(int, str), "intersection(int, str)"),
        (lambda: intersection(Plain, Other), "intersection(Plain, Other)"),
        (lambda: intersection(int | str, complement(None)), "intersection(int | str, complement(None))"),
        (lambda: union(complement(int), list), "list[anything] | complement(int)"),
    ],
)
def test_combinators(make, text):
    assert repr(make()) == text


@pytest.mark.parametrize(
    "members, text",
    [
        # One class met with one shape (the form of a named tuple) prints as the class.
        ((Plain, tuple), "Plain"),
        ((tuple, Plain, complement(None)), "intersection(Plain, complement(None))"),
        ((tuple, Plain, complement(None), Literal[1] | str), "intersection(Plain, str | Literal[1], complement(None))"),
        # Any other mix is written out in full, in stored order.
        ((Plain, Other, tuple), "intersection(tuple[anything, ...], Plain, Other)"),
        ((Plain, tuple, list), "intersection(list[anything], tuple[anything, ...], Plain)"),
        ((Plain, set), "intersection(set[anything], Plain)"),
        ((Plain, dict), "intersection(dict[anything, anything], Plain)"),
    ],
)
def test_intersection_of_a_class_with_its_shape(members, text):
    assert repr(intersection(*members)) == text


def test_placeholder_prints_elided():
    seen = []
    recursive(lambda t: (seen.append(repr(t)), seen.append(repr(Validator(t) | int)), int)[2])
    assert seen[0] == "<...>"
    assert seen[1] == "int | <...>"


def test_repr_is_stable_across_copies_and_rebuilds():
    v = Validator(Literal["b", "a"] | Plain | None)
    assert repr(Validator(v)) == repr(v) == "None | Literal['a'] | Literal['b'] | Plain"


# --- containers, records, refinements and recursion ---------------------------

import dataclasses  # noqa: E402
from typing import Annotated, NamedTuple  # noqa: E402

import annotated_types as at  # noqa: E402

import tarnwick  # noqa: E402


@dataclasses.dataclass
class Point:
    x: int


class Pair(NamedTuple):
    a: int
    b: str


@pytest.mark.parametrize(
    "spec, text",
    [
        ([int, str, ...], "[int, str, ...]"),
        ({"b": int, "a?": str}, "{'a?': str, 'b': int}"),
        ({"it's": int, 'q"\\': str}, """{"it's": int, 'q"\\\\': str}"""),  # keys read back as Python strings
        ({"a": int} | {"b": str}, "{'a': int, 'b': str}"),  # one merged dict literal, read as is
        (Annotated[int, at.Le(10), at.Gt(0)], "Annotated[int, Gt(0), Le(10)]"),
        (Annotated[list[str], at.MinLen(1)], "Annotated[list[str], MinLen(1)]"),
        (Point, "Point"),
        (Pair, "Pair"),
        (Point | None, "None | Point"),
    ],
)
def test_new_forms_print_as_their_annotation(spec, text):
    assert repr(Validator(spec)) == text


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: union([int, str], None), "union(None, [int, str])"),
        (lambda: union({"a": int}, {"b": str}), "union({'a': int}, {'b': str})"),
        (lambda: union([], list[int]), "union([], list[int])"),
        (lambda: union(list[int], None), "None | list[int]"),  # a list type is an operand of |
        (lambda: union(dict[str, int], None), "None | dict[str, int]"),
        (lambda: intersection(Point, Literal[1]), "intersection(Point, Literal[1])"),
        (lambda: intersection(Point, tuple), "intersection(tuple[anything, ...], Point, object(x=int))"),
        (lambda: recursive(lambda t: {"value": int, "children": list[t]}),
         "recursive(lambda X: {'children': list[X], 'value': int})"),
        (lambda: recursive(lambda t: recursive(lambda s: list[t | s])),
         "recursive(lambda X: recursive(lambda Y: list[Y | X]))"),
        (lambda: recursive(lambda t: Annotated[list[t], at.MaxLen(3)]),
         "recursive(lambda X: Annotated[list[X], MaxLen(3)])"),
        (lambda: Validator(Annotated[int, lambda v: v > 0]), "Annotated[int, Predicate(...)]"),
    ],
)
def test_composite_texts(make, text):
    assert repr(make()) == text


def test_nested_definitions_take_the_next_letters():
    v = recursive(lambda a: recursive(lambda b: recursive(lambda c: recursive(lambda d: list[a | b | c | d]))))
    assert repr(v) == (
        "recursive(lambda X: recursive(lambda Y: recursive(lambda Z: recursive(lambda T3: "
        "list[T3 | Z | Y | X]))))"
    )


ROUND_TRIP_NAMESPACE = {
    **{name: getattr(tarnwick, name) for name in tarnwick.__all__},
    "Literal": Literal,
    "Annotated": Annotated,
    "Any": typing.Any,
    "re": __import__("re"),
    **{name: getattr(at, name) for name in ("Gt", "Ge", "Lt", "Le", "MinLen", "MaxLen", "MultipleOf")},
}

ROUND_TRIP_SPECS = [
    int, None, object, typing.Any, typing.Never, list, tuple, set, frozenset, dict,
    list[int], list[typing.Any], [int, str], [], [int, str, ...], tuple[()], tuple[int, ...],
    tuple[int, str], tuple[int, *tuple[str, ...]], set[int | str], frozenset[bytes],
    dict[str, int], dict[str, list[Literal["a", "b"]]], {"b": int, "a?": str}, {},
    {"a": int, str: float}, {int: str}, {"it's": int, 'q"\\\n': str}, {"a": {"b?": [int, ...]}},
    Literal["x"], Literal[1, "a", None, b"z", True, 1.5], Literal[...], int | None,
    Literal["x"] | int, list[int] | None, Annotated[int, at.Gt(0), at.Le(10)],
    Annotated[str, at.MinLen(1), at.MaxLen(5)], Annotated[float, at.MultipleOf(0.5)],
    Annotated[int | None, at.Ge(0)], Annotated[list[int], at.MinLen(1)],
    Annotated[str, at.Gt("a")], Annotated[tuple[int, ...], at.Ge((1,))],
]

ROUND_TRIP_BUILT = [
    lambda: union([int, str], None),
    lambda: union({"a": int}, {"b": str}, None),
    lambda: union([], {"a": list[int]}),
    lambda: complement(int),
    lambda: complement([int, str]),
    lambda: intersection(int, str),
    lambda: intersection({"a": int}, {str: int}),
    lambda: union(),
    lambda: intersection(),
    lambda: recursive(lambda t: list[t]),
    lambda: recursive(lambda t: {"value": int, "children": list[t]}),
    lambda: recursive(lambda t: recursive(lambda s: list[t | s])),
    lambda: recursive(lambda t: union([int, t, ...], None)),
    lambda: recursive(lambda t: dict[str, t] | tuple[t, ...] | None),
    # Sibling definitions, written in the order the record prints its fields.
    lambda: Validator({"a": recursive(lambda t: list[t]), "b": recursive(lambda t: set[t])}),
]


@pytest.mark.parametrize(
    "make",
    [lambda spec=spec: Validator(spec) for spec in ROUND_TRIP_SPECS] + ROUND_TRIP_BUILT,
)
def test_repr_rebuilds_an_equal_validator(make):
    v = make()
    rebuilt = eval(repr(v), dict(ROUND_TRIP_NAMESPACE))  # noqa: S307 - the text under test
    assert Validator(rebuilt) == v, repr(v)
