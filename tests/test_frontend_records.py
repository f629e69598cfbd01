"""Building records: dict literals (optional "?" keys, catch-all clauses, the
duplicate-key check), TypedDicts (totality, qualifiers, closed and extra
items, inheritance; the typing_extensions spelling reads the same),
dataclasses, named tuples, and how class annotations are gathered."""

import collections
import dataclasses
import sys
import typing
from typing import Annotated, ClassVar, Literal, NamedTuple, NotRequired, Required, TypedDict

import pytest
import typing_extensions as te
from annotated_types import MinLen

from tarnwick import Validator, intersection

DUPLICATE = (
    "the key {} is declared twice in this record: a name and the same name with a trailing `?` "
    "are one field, so write it once with the type and the optionality it has"
)
LONE_SURROGATE = "a record key must be valid Unicode; a field name cannot contain a lone surrogate"
FORWARD_REFERENCE = (
    " is a forward reference, and a schema is built from the types themselves: resolve the "
    "annotation first with typing.get_type_hints(..., include_extras=True), or write the type "
    "rather than its name"
)
DEPTH_MESSAGE = (
    "schema nesting is too deep to compile: the frontend descended 129 levels without reaching "
    "a leaf. A class whose own type appears in its fields is recursive and never bottoms out; "
    "write it with recursive(...), which ties the fixpoint explicitly."
)


def refusal(spec, error=NotImplementedError):
    with pytest.raises(error) as caught:
        Validator(spec)
    return str(caught.value)


def shape(cls):
    """A class read as a record, with its shape shown next to its instance check."""
    return repr(intersection(cls, tuple))


# --- dict literals ------------------------------------------------------------


@pytest.mark.parametrize(
    "spec, text",
    [
        ({"b": int, "a?": str}, "{'a?': str, 'b': int}"),
        ({"a??": int}, "{'a??': int}"),  # the optional field named "a?"
        ({"?": int}, "{'?': int}"),  # the optional field with the empty name
        ({}, "{}"),
        ({int: str}, "dict[int, str]"),  # no field and one clause: a mapping
        ({"a": int, str: object}, "{'a': int, str: anything}"),
        ({"a": "x"}, "{'a': Literal['x']}"),  # values are read in value position
        ({"a": {"b?": [int, ...]}}, "{'a': {'b?': list[int]}}"),
        # Equal clauses are kept once, and clauses are ordered by kind.
        ({bytes: int, str: int, Validator(str): int}, "{str: int, bytes: int}"),
    ],
)
def test_dict_literals_are_records(spec, text):
    assert repr(Validator(spec)) == text


@pytest.mark.parametrize(
    "left, right",
    [
        ({"a": int, "b": str}, {"b": str, "a": int}),
        ({int: str}, dict[int, str]),
        ({"a": "x"}, {"a": Literal["x"]}),
        (Validator({"a": int}), {"a": Validator(int)}),
    ],
)
def test_records_that_are_equal(left, right):
    assert Validator(left) == Validator(right)


@pytest.mark.parametrize(
    "left, right",
    [
        ({"a": int}, {"a?": int}),
        ({"a": int}, {"a": int, str: object}),
        ({}, dict),
        ({"a": int}, {"b": int}),
    ],
)
def test_records_that_differ(left, right):
    assert Validator(left) != Validator(right)


class SeparateKey(str):
    """A text the dict holds apart from the plain str with the same text."""

    def __hash__(self):
        return 7

    def __eq__(self, other):
        return self is other


@pytest.mark.parametrize(
    "spec, name",
    [
        ({"a": int, "a?": str}, '"a"'),
        ({SeparateKey("a"): int, "a": str, "b": int}, '"a"'),
        ({"a?": str, "a": int}, '"a"'),
        ({"b": int, "a": int, "b?": str}, '"b"'),  # out of name order: apart, not neighbours
        ({"c": int, "b": int, "c?": int, "b?": int}, '"c"'),  # the first repeat in dict order
        ({'q"\\\t\r\n\0': int, 'q"\\\t\r\n\0?': int}, r'"q\"\\\t\r\n\0"'),
        ({"\x7f": int, "\x7f?": int}, r'"\u{7f}"'),
        ({"é": int, "é?": int}, '"é"'),
    ],
)
def test_a_name_declared_twice_is_refused(spec, name):
    assert refusal(spec, ValueError) == DUPLICATE.format(name)


def test_record_values_fail_in_dict_order_before_the_duplicate_check():
    assert refusal({"a": list["X"], "b": list["Y"]}) == "'X'" + FORWARD_REFERENCE
    assert refusal({"a": int, "a?": list["Z"]}) == "'Z'" + FORWARD_REFERENCE


def test_a_field_name_with_a_lone_surrogate_is_refused():
    assert refusal({"\udc80": int}, ValueError) == LONE_SURROGATE


def test_a_refined_clause_key_is_refused():
    key = Annotated[str, MinLen(1)]
    message = refusal({key: int})
    assert message.startswith(repr(key) + " narrows the keys it governs")


def test_a_record_changed_while_it_is_read_is_read_safely():
    spec = {}

    class Growing:
        @property
        def __supertype__(self):
            spec.clear()
            spec.update({f"k{i}": int for i in range(50)})
            return int

    spec.update({"a": Growing(), "b": str})
    Validator(spec)  # no crash, whatever the dict holds by the end


def moving(spec):
    """A field value whose reading takes its key out and puts it back, which
    moves the key to the end of the dict."""

    class Moving:
        @property
        def __supertype__(self):
            spec["a"] = spec.pop("a")
            return int

    return Moving()


def replacing(spec):
    """A field value whose reading replaces every pair of the dict."""

    class Replacing:
        @property
        def __supertype__(self):
            spec.clear()
            spec["z"] = bytes
            return int

    return Replacing()


@pytest.mark.parametrize("change", [moving, replacing])
def test_a_record_is_read_from_the_pairs_it_had_when_reading_began(change):
    spec = {}
    spec.update({"a": change(spec), "b": str, str: float})
    v = Validator(spec)
    assert v == Validator({"a": int, "b": str, str: float})
    assert v.json_schema()["required"] == ["a", "b"]


def test_a_deeply_nested_record_meets_the_depth_guard():
    spec = int
    for _ in range(200):
        spec = {"a": spec}
    assert refusal(spec) == DEPTH_MESSAGE


# --- TypedDicts ---------------------------------------------------------------


class Movie(TypedDict):
    title: str
    year: NotRequired[int]


class Partial(TypedDict, total=False):
    note: str
    key: Required[bytes]


class Sequel(Movie, total=False):
    prequel: Movie


@pytest.mark.parametrize(
    "cls, text",
    [
        (Movie, "{'title': str, 'year?': int, str: anything}"),
        (Partial, "{'key': bytes, 'note?': str, str: anything}"),
        (Sequel, "{'prequel?': {'title': str, 'year?': int, str: anything}, 'title': str, "
                 "'year?': int, str: anything}"),
        (TypedDict("Empty", {}), "dict[str, anything]"),
    ],
    ids=lambda item: getattr(item, "__name__", ""),
)
def test_typed_dicts_are_open_records(cls, text):
    assert repr(Validator(cls)) == text


def typed_dicts(module):
    """The same TypedDicts made with `module.TypedDict`."""
    made = {}

    class Plain(module.TypedDict):
        a: int
        b: te.NotRequired[str]

    class Qualified(module.TypedDict, total=False):
        a: te.ReadOnly[te.Required[int]]
        b: te.ReadOnly[str]
        c: te.Required[te.ReadOnly[bytes]]

    made["Plain"] = Plain
    made["Qualified"] = Qualified
    if module is te:
        made["Closed"] = te.TypedDict("Closed", {"a": int}, closed=True)
        made["Extra"] = te.TypedDict("Extra", {"a": int}, extra_items=bytes)
    return made


TE_DICTS = typed_dicts(te)
TYPING_DICTS = typed_dicts(typing)


@pytest.mark.parametrize(
    "name, text",
    [
        ("Plain", "{'a': int, 'b?': str, str: anything}"),
        ("Qualified", "{'a': int, 'b?': str, 'c': bytes, str: anything}"),
        ("Closed", "{'a': int}"),
        ("Extra", "{'a': int, str: bytes}"),
    ],
)
def test_typing_extensions_typed_dicts(name, text):
    # A plain one is open: the "no extra items" sentinel is not a value extra keys must equal.
    assert repr(Validator(TE_DICTS[name])) == text


@pytest.mark.parametrize("name", sorted(TYPING_DICTS))
def test_typing_extensions_reads_as_typing(name):
    assert Validator(TE_DICTS[name]) == Validator(TYPING_DICTS[name])


@pytest.mark.skipif(not hasattr(typing, "ReadOnly"), reason="typing.ReadOnly needs 3.13")
def test_readonly_under_required_is_required():
    class Locked(TypedDict, total=False):
        a: typing.ReadOnly[Required[int]]
        b: typing.ReadOnly[int]

    assert repr(Validator(Locked)) == "{'a': int, 'b?': int, str: anything}"


class Nested(TypedDict):
    child: "Nested"


def test_a_typed_dict_field_names_itself_through_the_depth_guard():
    assert refusal(Nested) == DEPTH_MESSAGE


# --- dataclasses and named tuples ---------------------------------------------


@dataclasses.dataclass
class Point:
    x: int
    y: "str"
    label: ClassVar[str] = "point"
    scale: dataclasses.InitVar[int] = 1


@dataclasses.dataclass
class Empty:
    pass


@dataclasses.dataclass
class Base:
    a: int
    b: None


@dataclasses.dataclass
class Derived(Base):
    a: bytes
    c: list["Point"]


@typing.no_type_check
@dataclasses.dataclass
class Unchecked:
    a: int


@dataclasses.dataclass
class Linked:
    value: int
    next: "Linked | None"


class Pair(NamedTuple):
    a: int
    b: "str"


@pytest.mark.parametrize(
    "cls, text",
    [
        (Point, "intersection(tuple[anything, ...], Point, object(x=int, y=str))"),
        (Empty, "Empty"),
        (Derived, "intersection(tuple[anything, ...], Derived, object(a=bytes, b=None, c=list[Point]))"),
        (Unchecked, "Unchecked"),
        (Pair, "intersection(tuple[anything, ...], tuple[int, str], Pair)"),
        (collections.namedtuple("Pt", "x y"),
         "intersection(tuple[anything, ...], tuple[anything, anything], Pt)"),
    ],
    ids=lambda item: getattr(item, "__name__", ""),
)
def test_class_records(cls, text):
    assert shape(cls) == text


def test_record_classes_print_as_their_name():
    assert repr(Validator(Point)) == "Point"
    assert repr(Validator(Pair)) == "Pair"
    assert repr(Validator(Point | None)) == "None | Point"


def test_a_dataclass_that_names_itself_meets_the_depth_guard():
    assert refusal(Linked) == DEPTH_MESSAGE


def test_annotations_that_fail_to_evaluate_propagate():
    @dataclasses.dataclass
    class Broken:
        a: "Missing"  # noqa: F821

    with pytest.raises(NameError):
        Validator(Broken)


@pytest.mark.parametrize("cls", [Movie, Partial, Sequel, TE_DICTS["Plain"]], ids=lambda c: c.__name__)
def test_typed_dict_fields_are_the_evaluated_annotations(cls):
    hints = typing.get_type_hints(cls, include_extras=True)
    literal = {(name if name in cls.__required_keys__ else name + "?"): hint for name, hint in hints.items()}
    literal[str] = object
    assert Validator(cls) == Validator(literal)


# --- what the records admit ---------------------------------------------------


@pytest.mark.parametrize(
    "spec, members, non_members",
    [
        ({"a": int}, [{"a": 1}], [{"a": 1, "b": 2}, {}, {"a": "1"}]),
        ({"a": int, str: object}, [{"a": 1, "b": 2}], [{"b": 2}, {"a": 1, 3: 4}]),
        ({"a?": int}, [{}, {"a": 1}], [{"a": None}]),
        ({"a??": int}, [{}, {"a?": 1}], [{"a": 1}]),
        ({"?": int}, [{}, {"": 1}], [{"": "x"}]),
        ({"a": "x"}, [{"a": "x"}], [{"a": "y"}]),
        ({}, [{}], [{"a": 1}]),
        (Movie, [{"title": "t"}, {"title": "t", "year": 1, "other": object()}], [{"year": 1}, {"title": 1}]),
        (TE_DICTS["Plain"], [{"a": 1, "extra": b"x"}], [{"b": "s"}]),  # open, despite its sentinel
        (TE_DICTS["Closed"], [{"a": 1}], [{"a": 1, "b": 2}]),
        (TE_DICTS["Extra"], [{"a": 1, "b": b"x"}], [{"a": 1, "b": 2}]),
        (Point, [Point(1, "a")], [Point("1", "a"), {"x": 1, "y": "a"}]),
        (Empty, [Empty()], [object()]),
        (Pair, [Pair(1, "a")], [(1, "a"), Pair("1", "a")]),
    ],
    ids=lambda item: getattr(item, "__name__", None) if isinstance(item, type) else None,
)
def test_records_admit_what_they_declare(spec, members, non_members):
    v = Validator(spec)
    assert [v.is_valid(m) for m in members] == [True] * len(members)
    assert [v.is_valid(m) for m in non_members] == [False] * len(non_members)
