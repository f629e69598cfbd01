"""The hypothesis strategies of `tarnwick.strategies`: every value drawn is a
member, the draws reach every union branch and both states of every optional
field, JSON texts are accepted by `is_valid_json`, values shrink toward small
readable members, and the failures (an empty schema, a filter that keeps
nothing, a class hypothesis cannot build) are clear errors, not endless
searches."""

import dataclasses
import enum
import json
import pathlib
import re
import subprocess
import sys
import typing
from fractions import Fraction
from typing import Annotated, Any, Literal, NamedTuple, NotRequired, TypedDict

import pytest
from annotated_types import Ge, Gt, Interval, Le, Len, Lt, MaxLen, MinLen, MultipleOf, Predicate
from hypothesis import HealthCheck, Phase, find, given, settings
from hypothesis import strategies as st

import tarnwick as t
from tarnwick.strategies import FilterTooStrict, json_documents, members

QUICK = settings(derandomize=True, database=None, deadline=None, phases=[Phase.generate],
                 suppress_health_check=list(HealthCheck))


def drawn(strategy, count=500):
    """Up to `count` values of `strategy`, deterministically."""
    values = []

    @settings(QUICK, max_examples=count)
    @given(strategy)
    def collect(value):
        values.append(value)

    collect()
    return values


@dataclasses.dataclass
class Point:
    x: int
    y: Annotated[str, MaxLen(3)]


class Colour(enum.Enum):
    RED = 1
    GREEN = "green"


class Pair(NamedTuple):
    left: int
    right: str


class Movie(TypedDict):
    title: str
    year: Annotated[int, Ge(1888)]
    rating: NotRequired[Annotated[float, Ge(0), Le(10)]]


Tree = t.recursive(lambda tree: {"value": int, "children": list[tree]})
Chain = t.recursive(lambda chain: None | tuple[int, chain])
SKU = re.compile(r"[A-Z]{2}-\d{6}")


def has(key):
    return f"has {key}", lambda value: key in value


def lacks(key):
    return f"lacks {key}", lambda value: key not in value


def kind(cls):
    return cls.__name__, lambda value: type(value) is cls


def equal(expected):
    return repr(expected), lambda value: type(value) is type(expected) and value == expected


def matches(predicate, name):
    return name, predicate


# (id, schema, probes): every probe must hold for some draw.
CASES = [
    ("anything", Any, []),
    ("None", None, []),
    ("bool", bool, [equal(True), equal(False)]),
    ("int", int, []),
    ("float", float, []),
    ("str", str, []),
    ("bytes", bytes, []),
    ("literal", Literal["a", 1, b"x", None], [equal("a"), equal(1), equal(b"x"), equal(None)]),
    ("enum", Colour, [equal(Colour.RED), equal(Colour.GREEN)]),
    ("list", list[int], [matches(lambda v: v == [], "empty"), matches(lambda v: len(v) > 2, "long")]),
    ("fixed list", [int, str], []),
    ("tuple", tuple[int, str], []),
    ("tuple prefix and tail", tuple[int, str, ...], [matches(lambda v: len(v) == 1, "prefix only"),
                                                     matches(lambda v: len(v) > 2, "with tail")]),
    ("variable tuple", tuple[bool, ...], []),
    ("set", set[int], [matches(lambda v: len(v) > 1, "several")]),
    ("frozenset", frozenset[Literal[1, 2, 3]], []),
    ("set of tuples", set[tuple[int, str]], []),
    ("record", {"a": int, "b?": str, "c?": list[bool]}, [has("b"), lacks("b"), has("c"), lacks("c")]),
    ("mapping", dict[str, int], [matches(lambda v: len(v) > 1, "several keys")]),
    ("int keys", dict[int, list[str]], []),
    ("record with clause", {"id": int, "note?": str, str: float},
     [has("note"), lacks("note"), matches(lambda v: len(set(v) - {"id", "note"}) > 0, "an extra key")]),
    ("typed dict", Movie, [has("rating"), lacks("rating")]),
    ("open record", t.Validator({"a": int, "b?": None}).open(), [has("b"), lacks("b")]),
    ("union", None | int | str | list[int], [kind(type(None)), kind(int), kind(str), kind(list)]),
    ("union of records", t.union({"kind": Literal["a"], "x": int}, {"kind": Literal["b"], "y?": str}),
     [matches(lambda v: v["kind"] == "a", "a"), matches(lambda v: v["kind"] == "b", "b"),
      matches(lambda v: "y" in v, "has y"), matches(lambda v: v["kind"] == "b" and "y" not in v, "b without y")]),
    ("intersection", t.intersection({"a": int, "b?": Literal[1, 2]}, {"a": Annotated[int, Ge(0)], "b?": int}),
     [has("b"), lacks("b")]),
    ("intersection of records with clauses", t.intersection({"a": int, str: int}, {"b?": int, str: object}), []),
    ("intersection of numbers", t.intersection(Annotated[int, Ge(0)], t.complement(Literal[0])), []),
    ("complement", t.complement(int), []),
    ("complement inside", list[t.complement(None)], []),
    ("dataclass", Point, []),
    ("named tuple", Pair, []),
    ("recursion", Tree, [matches(lambda v: v["children"] == [], "leaf"),
                         matches(lambda v: any(c["children"] for c in v["children"]), "two levels")]),
    ("recursive union", Chain, [equal(None), matches(lambda v: v is not None and v[1] is not None, "nested")]),
    ("Gt Lt", Annotated[int, Gt(-3), Lt(4)], [equal(-2), equal(3)]),
    ("Interval", Annotated[int, Interval(gt=0, le=10)], [equal(1), equal(10)]),
    ("Ge Le float", Annotated[float, Ge(-1.5), Le(2.5)], []),
    ("Gt Lt float", Annotated[float, Gt(0), Lt(1)], []),
    ("fraction bound", Annotated[float, Gt(Fraction(1, 3))], []),
    ("MultipleOf", Annotated[int, MultipleOf(7), Ge(-50), Le(50)], [equal(49), equal(-49), equal(0)]),
    ("float MultipleOf", Annotated[float, MultipleOf(0.5), Ge(0)], []),
    ("MinLen MaxLen str", Annotated[str, MinLen(2), MaxLen(4)], []),
    ("Len list", Annotated[list[int], Len(1, 3)], [matches(lambda v: len(v) == 1, "one"),
                                                   matches(lambda v: len(v) == 3, "three")]),
    ("MinLen tuple", Annotated[tuple[int, ...], MinLen(2)], []),
    ("MaxLen set", Annotated[set[int], MaxLen(2)], []),
    ("MinLen bytes", Annotated[bytes, MinLen(3)], []),
    ("MinLen dict", Annotated[dict[str, int], MinLen(1)], []),
    ("pattern", Annotated[str, SKU], []),
    ("pattern alternatives", Annotated[str, re.compile(r"(red|green)-\w{1,3}")],
     [matches(lambda v: v.startswith("red"), "red"), matches(lambda v: v.startswith("green"), "green")]),
    ("pattern with lengths", Annotated[str, re.compile(r"[a-c]*"), MinLen(2), MaxLen(3)], []),
    ("two patterns", Annotated[str, re.compile(r"[a-z0-9]+"), re.compile(r".*\d.*")], []),
    ("pattern any text", Annotated[str, re.compile(r"(?s).+")], []),
    ("pattern walked byte by byte", Annotated[str, re.compile(r"\d{30}|x")], [equal("x")]),
    ("pattern past the walked automaton size", Annotated[str, re.compile(r"\w{40}")], []),
    ("verbose pattern", Annotated[str, re.compile(r"[a-f]+  # hex letters", re.X)], []),
    ("predicate", Annotated[int, Predicate(lambda n: n % 3 != 0)], []),
    ("predicate on str", Annotated[str, lambda s: s == s.strip()], []),
    ("str bound", Annotated[str, Ge("m")], []),
    ("optional nothing", {"a": int, "b?": t.nothing}, [lacks("b")]),
]


@pytest.mark.parametrize("name, schema, probes", CASES, ids=[case[0] for case in CASES])
def test_draws_are_members_and_reach_every_branch(name, schema, probes):
    validator = t.Validator(schema)
    values = drawn(members(validator), 500 if probes else 200)
    assert values
    outsiders = [value for value in values if not validator.is_valid(value)]
    assert not outsiders, f"{len(outsiders)} non-members, e.g. {outsiders[:3]!r}"
    missed = [label for label, probe in probes if not any(probe(value) for value in values)]
    assert not missed, f"never drawn: {missed}"


JSON_CASES = [case for case in CASES if case[0] not in {
    "bytes", "tuple", "fixed list", "tuple prefix and tail", "variable tuple", "set", "frozenset", "set of tuples",
    "int keys", "dataclass", "named tuple", "recursive union", "MinLen tuple", "MaxLen set", "MinLen bytes", "enum"}]


@pytest.mark.parametrize("name, schema, probes", JSON_CASES, ids=[case[0] for case in JSON_CASES])
def test_json_documents_are_accepted_dumps_of_members(name, schema, probes):
    validator = t.Validator(schema)
    texts = drawn(json_documents(validator), 200)
    assert texts
    for text in texts:
        assert validator.is_valid_json(text), text
        document = json.loads(text)
        assert validator.is_valid(document) and json.dumps(document) == text, text


@pytest.mark.parametrize("schema", [bytes, tuple[int], set[int], Point, Colour, {"a": bytes}],
                         ids=["bytes", "tuple", "set", "dataclass", "enum", "record of bytes"])
def test_schemas_without_json_documents_are_refused_when_the_strategy_is_made(schema):
    with pytest.raises(ValueError, match="JSON"):
        json_documents(schema)


def test_json_documents_leave_out_the_parts_json_cannot_write():
    validator = t.union({"a": int, "b?": bytes, "c": list[int | tuple[int]], str: float}, set[int])
    for text in drawn(json_documents(validator), 200):
        assert validator.is_valid_json(text)
        assert '"b"' not in text and "NaN" not in text and "Infinity" not in text


MINIMAL = [
    (int, 0),
    (str, ""),
    (float, 0.0),
    (list[int], []),
    (dict[str, int], {}),
    (set[str], set()),
    (None | int | str, None),
    (Annotated[int, Gt(5)], 6),
    (Annotated[int, Lt(-5)], -6),
    (Annotated[int, MultipleOf(4), Ge(10)], 12),
    (Annotated[str, MinLen(2)], "00"),
    (Annotated[str, SKU], "AA-000000"),
    (Annotated[str, re.compile(r"\d{25}")], "0" * 25),
    (Annotated[str, re.compile(r"[a-z]+@[a-z]+\.(com|org)")], "a@a.com"),
    ({"a": int, "b?": str, "c?": list[int]}, {"a": 0}),
    (Tree, {"value": 0, "children": []}),
    (Chain, None),
]


@pytest.mark.parametrize("schema, expected", MINIMAL, ids=[repr(t.Validator(s)) for s, _ in MINIMAL])
def test_values_shrink_to_the_smallest_member(schema, expected):
    found = find(members(schema), lambda value: True, settings=settings(database=None, derandomize=True))
    assert found == expected and type(found) is type(expected)


def test_shrinking_keeps_what_the_property_needs():
    found = find(members(list[Annotated[str, re.compile(r"[a-z]{1,4}")]]), lambda names: len(names) >= 2,
                 settings=settings(database=None, derandomize=True))
    assert found == ["a", "a"]


@pytest.mark.parametrize("schema", [t.nothing, t.intersection(Annotated[int, Gt(5)], Annotated[int, Lt(3)]),
                                    {"a": t.nothing}],
                         ids=["nothing", "disjoint bounds", "required nothing"])
def test_an_empty_schema_is_refused_when_the_strategy_is_made(schema):
    with pytest.raises(ValueError, match="no members"):
        members(schema)


def test_a_filter_that_keeps_almost_nothing_names_the_node():
    needle = t.Validator({"id": Annotated[int, Predicate(lambda n: n == 987654321)]})

    @settings(QUICK, max_examples=1000)
    @given(members(needle))
    def uses(value):
        pass

    with pytest.raises(FilterTooStrict, match=r"Predicate\(\.\.\.\)"):
        uses()


class Opaque:
    def __init__(self, handle: "NoSuchType"):  # noqa: F821 - hypothesis cannot resolve it
        self.handle = handle


def test_a_class_hypothesis_cannot_build_is_refused_with_a_hint():
    with pytest.raises(ValueError, match="class hypothesis cannot build"):
        members(Opaque)
    assert all(value is None for value in drawn(members(Opaque | None), 20))


class Registered(Opaque):
    pass


def test_registered_classes_are_drawn_with_their_strategy():
    st.register_type_strategy(Registered, st.builds(Registered, st.integers()))
    values = drawn(members({"handle": Registered}), 50)
    assert values and all(isinstance(value["handle"], Registered) for value in values)


def test_members_accepts_a_spec_as_validator_would():
    values = drawn(members({"a": Annotated[int, Ge(0)]}), 50)
    assert values and all(value["a"] >= 0 for value in values)


def test_importing_tarnwick_does_not_import_hypothesis():
    code = "import sys, tarnwick; sys.exit('hypothesis' in sys.modules)"
    assert subprocess.run([sys.executable, "-c", code]).returncode == 0


def test_drawn_values_are_fresh_objects():
    values = drawn(members({"tags": list[str], "none": set[t.nothing], "fixed": [int]}), 50)
    for part in ("tags", "none", "fixed"):
        assert len({id(value[part]) for value in values}) == len(values), part


def test_the_property_testing_example_runs():
    example = pathlib.Path(__file__).resolve().parents[1] / "examples" / "property_test.py"
    result = subprocess.run([sys.executable, str(example)], capture_output=True, text=True)
    assert result.returncode == 0 and "both properties held" in result.stdout, result.stderr
