"""Checking containers: sequences, sets, dicts (records and mappings), objects
and recursive schemas — their violations and paths, the storage they read,
and how a value changing under the check is reported."""

import dataclasses
import json
import pickle
from typing import Annotated

import annotated_types as at
import pytest

import tarnwick as t
from tarnwick import ValidationError, Validator


def failure(validator, value, **options):
    with pytest.raises(ValidationError) as raised:
        validator.validate(value, **options)
    return raised.value


def reported(validator, value, **options):
    """(code, path, expected, value) of each violation, in order."""
    return [
        (item["code"], item["path"], item["expected"], item["value"])
        for item in failure(validator, value, **options).errors
    ]


@pytest.mark.parametrize(
    "spec, value, violations",
    [
        ([int, str], [1], [("list_length", (), "list of length 2", "[1]")]),
        (tuple[int, str, ...], (), [("tuple_length", (), "tuple of length at least 1", "()")]),
        (tuple[int, str], (1, "a", 2), [("tuple_length", (), "tuple of length 2", "(1, 'a', 2)")]),
        (list[int], (1, 2), [("list_type", (), "list", "(1, 2)")]),
        (tuple[int, ...], [1, 2], [("tuple_type", (), "tuple", "[1, 2]")]),
        (list[int], [1, "a", "b"], [("int_type", (1,), "int", "'a'"), ("int_type", (2,), "int", "'b'")]),
        ([int, str], ["a", 1], [("int_type", (0,), "int", "'a'"), ("string_type", (1,), "str", "1")]),
        (set[int], {"b", "a"}, [("int_type", (), "int", "'a'"), ("int_type", (), "int", "'b'")]),
        (frozenset[int], {1}, [("frozen_set_type", (), "frozenset", "{1}")]),
        (set[int], frozenset({1}), [("set_type", (), "set", "frozenset({1})")]),
        ({"a": int, "b?": str}, {}, [("missing_key", ("a",), 'required key "a"', "missing")]),
        ({"a": int, "b?": str}, {"a": 1, "c": 2}, [("extra_forbidden", ("c",), "no unexpected key", "'c'")]),
        ({"a": int}, [], [("dict_type", (), "dict", "[]")]),
        (dict[str, int], {"x": "y"}, [("int_type", ("x",), "int", "'y'")]),
        (dict[str, int], {1: 1}, [("string_type", (1,), "str", "1")]),
        (dict[int, str], {10**30: "x", 2: 3}, [("string_type", (2,), "str", "3")]),
        (dict[str, int], {frozenset({1}): 1}, [("string_type", ("frozenset({1})",), "str", "frozenset({1})")]),
        ({"a": {"b": [int]}}, {"a": {"b": ["x"]}}, [("int_type", ("a", "b", 0), "int", "'x'")]),
        (list[int] | dict[str, int], [1, "x"], [("int_type", (1,), "int", "'x'")]),
    ],
)
def test_container_violations(spec, value, violations):
    v = Validator(spec)
    assert not v.is_valid(value)
    assert reported(v, value) == violations
    assert reported(v, value, fail_fast=True) == violations[:1]


@pytest.mark.parametrize(
    "spec, members",
    [
        (tuple[int, ...], [(), (1, 2)]),
        ([int, str], [[1, "a"]]),
        (list[int], [[], [1, True]]),
        (set[int], [set(), {1, 2}]),
        (frozenset[str], [frozenset({"a"})]),
        ({"a": int, "b?": str}, [{"a": 1}, {"a": 1, "b": "x"}]),
        (dict[str, int], [{}, {"a": 1}]),
        (dict[int | str, list[int]], [{1: [], "a": [2]}]),
    ],
)
def test_container_members(spec, members):
    v = Validator(spec)
    for value in members:
        assert v.is_valid(value)
        assert v.ensure(value) is value


def test_big_int_keys_keep_their_number_in_the_path():
    err = failure(Validator(dict[int, str]), {10**30: 2})
    assert err.path == (10**30,)
    assert err.message.startswith("at [1000000000000000000000000000000]: ")
    assert failure(Validator(dict[int, str]), {1: 2}).message.startswith("at [1]: ")


def test_messages_and_summary_of_several_failures():
    err = failure(Validator({"items": list[{"name": str}], "n": int}), {"items": [{"name": 5}], "n": "x"})
    assert str(err) == (
        "2 validation errors:\n"
        "at items[0].name: expected str, got 5 [string_type]\n"
        "at n: expected int, got 'x' [int_type]"
    )
    copy = pickle.loads(pickle.dumps(err))
    assert copy.errors == err.errors and str(copy) == str(err)


class LyingList(list):
    def __len__(self):
        return 0

    def __iter__(self):
        return iter(["lie"])

    def __getitem__(self, index):
        return "lie"


class LyingTuple(tuple):
    def __len__(self):
        return 7

    def __getitem__(self, index):
        return "lie"


class LyingSet(set):
    def __iter__(self):
        return iter([1])


class LyingDict(dict):
    def __getitem__(self, key):
        return 1

    def __iter__(self):
        return iter(["a"])

    def __len__(self):
        return 1

    def keys(self):
        return ["a"]


class LongStr(str):
    def __len__(self):
        return 100


def test_containers_are_read_through_their_storage():
    assert Validator(list[int]).is_valid(LyingList([1, 2]))
    assert not Validator(list[int]).is_valid(LyingList(["x"]))
    assert reported(Validator(list[int]), LyingList([1, "x"]))[0][:2] == ("int_type", (1,))
    assert Validator(tuple[int, int]).is_valid(LyingTuple((1, 2)))
    assert not Validator(set[int]).is_valid(LyingSet({"a"}))
    assert not Validator({"a": int}).is_valid(LyingDict(a="x"))
    assert not Validator({"a": int}).is_valid(LyingDict(a=1, b=2))
    assert Validator(Annotated[str, at.MinLen(2)]).is_valid(LongStr("ab"))
    assert not Validator(Annotated[str, at.MaxLen(3)]).is_valid(LongStr("abcd"))


class CollidingKey:
    """A key hashing like "a" whose comparison raises."""

    def __init__(self, error):
        self.error = error

    def __hash__(self):
        return hash("a")

    def __eq__(self, other):
        raise self.error

    def __repr__(self):
        return "CollidingKey()"


def test_a_raising_key_comparison_counts_the_field_as_absent():
    v = Validator({"a?": int})
    value = {CollidingKey(ValueError()): 1}
    assert not v.is_valid(value)
    assert reported(v, value) == [("extra_forbidden", ("CollidingKey()",), "no unexpected key", "CollidingKey()")]
    assert Validator({"a?": int, str: int}).is_valid({"a": 1}) is True
    with pytest.raises(KeyboardInterrupt):
        v.is_valid({CollidingKey(KeyboardInterrupt()): 1})


def test_dict_strategies_agree():
    # Counting (closed record, open record, any-key open record) and entry-driven.
    closed = Validator({"a": int, "b?": str})
    open_str = Validator({"a": int, str: t.anything})
    open_any = Validator({"a": int, t.anything: t.anything})
    mixed = Validator({"a": int, str: int})
    cases = [
        ({"a": 1}, [True, True, True, True]),
        ({"a": 1, "b": "x"}, [True, True, True, False]),
        ({"a": 1, "z": 2}, [False, True, True, True]),
        ({"a": 1, 5: 2}, [False, False, True, False]),
        ({"b": "x"}, [False, False, False, False]),
        ({"a": "x"}, [False, False, False, False]),
    ]
    for value, answers in cases:
        assert [v.is_valid(value) for v in (closed, open_str, open_any, mixed)] == answers, value
        for v, answer in zip((closed, open_str, open_any, mixed), answers):
            if answer:
                v.validate(value)
            else:
                assert failure(v, value).errors


def test_record_keys_are_matched_to_fields_in_any_order_and_spelling():
    # Keys may be the schema's own (interned) names or equal texts made at
    # run time, in field order or not: the closed record looks its fields up,
    # the one with a typed catch-all matches each entry's key to its field.
    spec = {"id": int, "name": str, "email?": str, "tags": list[str], "score": float}
    v = Validator(spec)
    opened = Validator({**spec, str: int})
    made = "".join(["na", "me"])  # equal to "name", not the interned object
    member = {"id": 1, "name": "x", "email": "e", "tags": ["a"], "score": 1.5}
    cases = [
        (member, True, True),
        (dict(reversed(member.items())), True, True),
        ({"score": 1.5, "tags": [], made: "x", "id": 1}, True, True),
        ({"id": 1, made: "x", "tags": [], "score": 1.5, "extra": 2}, False, True),
        ({"id": 1, made: "x", "tags": [], "score": 1.5, "extra": "2"}, False, False),
        ({"id": 1, "tags": [], "score": 1.5, "email": "e"}, False, False),  # name missing
        ({"id": 1, made: 2, "tags": [], "score": 1.5}, False, False),
        ({"id": 1, "name": "x", "tags": ["a", 2], "score": 1.5}, False, False),
        ({"id": 1, "name": "x", "tags": [], "score": 1}, False, False),
    ]
    for value, closed_member, open_member in cases:
        assert v.is_valid(value) is closed_member, value
        assert opened.is_valid(value) is open_member, value
        if closed_member:
            v.validate(value)
        else:
            assert failure(v, value).errors


class FoldedKey(str):
    """A str key equal to its text in any case, hashing like its lower case."""

    def __hash__(self):
        return hash(self.lower())

    def __eq__(self, other):
        return isinstance(other, str) and self.lower() == other.lower()


class LooksLikeName:
    """No str, but hashing and comparing like "name"."""

    def __hash__(self):
        return hash("name")

    def __eq__(self, other):
        return other == "name"


class Plain(str):
    pass


def test_record_keys_of_every_kind_find_the_fields_a_lookup_finds():
    # A record is decided as if each field were looked up in the dict: keys
    # that are the schema's names, equal exact str, str subclasses and other
    # objects equal to a name by their own __eq__ and __hash__.
    spec = {"name": str, "café": int, "tags?": list[str]}
    validators = [Validator(spec), Validator({**spec, str: t.anything}), Validator({**spec, t.anything: t.anything})]
    made = "".join(["na", "me"])
    made_cafe = "".join(["caf", "é"])
    cases = [
        ({"name": "x", "café": 1}, [True, True, True]),
        ({made: "x", made_cafe: 1, "tags": ["a"]}, [True, True, True]),
        ({"café": 1, "tags": [], "name": "x"}, [True, True, True]),
        ({"name": "x"}, [False, False, False]),  # a required field missing
        ({"name": "x", "café": 1, "tags": None}, [False, False, False]),  # an optional one present and wrong
        ({"name": "x", "café": "1"}, [False, False, False]),
        ({"name": "x", "café": 1, "Name": "y"}, [False, True, True]),
        ({"name": "x", "café": 1, 5: "y"}, [False, False, True]),
        ({FoldedKey("NAME"): "x", "café": 1}, [True, True, True]),
        ({FoldedKey("NAME"): 2, "café": 1}, [False, False, False]),
        ({Plain("name"): "x", "café": 1}, [True, True, True]),
        ({LooksLikeName(): "x", "café": 1}, [True, True, True]),
        ({LooksLikeName(): 2, "café": 1}, [False, False, False]),
    ]
    for value, answers in cases:
        assert [v.is_valid(value) for v in validators] == answers, value
        for v, answer in zip(validators, answers):
            if answer:
                v.validate(value)
            else:
                assert failure(v, value).errors


SCALAR_SPEC = {"name": str, "café": int, "note?": None, "flag?": bool}


@pytest.mark.parametrize("value, answers", [
    ({"name": "x", "café": 1}, [True, True, True]),
    ({"".join(["na", "me"]): "x", "".join(["caf", "é"]): 1, "note": None}, [True, True, True]),
    ({"flag": True, "café": 1, "name": "x"}, [True, True, True]),
    ({"name": "x"}, [False, False, False]),  # a required field missing
    ({"name": "x", "café": 1, "flag": 1}, [False, False, False]),  # an optional one present and wrong
    ({"name": "x", "café": True}, [True, True, True]),  # a bool is an int
    ({"name": "x", "café": 1.0}, [False, False, False]),
    ({"name": "x", "café": 1, "Name": "y"}, [False, True, True]),
    ({"name": "x", "café": 1, 5: "y"}, [False, False, True]),
    ({FoldedKey("NAME"): "x", "café": 1}, [True, True, True]),
    ({FoldedKey("NAME"): 2, "café": 1}, [False, False, False]),
    ({Plain("name"): "x", "café": 1}, [True, True, True]),
    ({LooksLikeName(): "x", "café": 1}, [True, True, True]),
    ({LooksLikeName(): 2, "café": 1}, [False, False, False]),
    ({}, [False, False, False]),
])
def test_records_of_scalars_find_the_fields_a_lookup_finds(value, answers):
    # A record whose fields are all scalars is decided by one visit of its
    # entries; alone, as a list's item and below a record being explained
    # (decided on the way down) it answers as field lookups would.
    specs = [SCALAR_SPEC, {**SCALAR_SPEC, str: t.anything}, {**SCALAR_SPEC, t.anything: t.anything}]
    for spec, answer in zip(specs, answers):
        assert Validator(spec).is_valid(value) is answer
        assert Validator(list[spec]).is_valid([{"name": "y", "café": 2}, value]) is answer
        outer = Validator({"items": list[spec]})
        if answer:
            outer.validate({"items": [value]})
        else:
            assert {error["path"][:2] for error in failure(outer, {"items": [value]}).errors} == {("items", 0)}


@pytest.mark.parametrize("closed_first", [True, False])
@pytest.mark.parametrize("value, member", [({"foo": 1}, True), ({"bar": 1}, False), ({}, True), ({5: 1}, False)])
def test_records_with_the_same_fields_keep_their_own_clauses(closed_first, value, member):
    # A closed and an open record of the same fields met in one walk: each
    # admits undeclared keys by its own clauses, whichever was met first.
    closed, opened = {"foo?": t.anything}, {"foo?": t.anything, str: t.anything}
    not_a_dict = t.complement(dict[t.anything, t.anything])
    parts = [t.union(closed, not_a_dict), t.union(None, opened)]
    v = Validator(t.intersection(*(parts if closed_first else parts[::-1])))
    assert v.is_valid(value) is member
    assert v.is_valid_json(json.dumps(value)) is member


def test_a_field_changed_by_a_predicate_is_checked_as_it_is_when_reached():
    def replace(key, new):
        def predicate(item):
            value[key] = new
            return True
        return predicate

    # Fields are checked in name order: "b" after "a", "0" before it.
    later = Validator({"a": Annotated[list[int], at.Predicate(replace("b", "x"))], "b": int})
    value = {"b": 1, "a": [1]}
    assert not later.is_valid(value)
    value["b"] = 1
    assert reported(later, value)[0][:2] == ("int_type", ("b",))
    earlier = Validator({"a": Annotated[list[int], at.Predicate(replace("0", "x"))], "0": int})
    value = {"a": [1], "0": 1}
    assert earlier.is_valid(value)


def test_records_of_more_than_64_fields():
    names = [f"f{i:02}" for i in range(70)]
    v = Validator({**{name: int for name in names}, "tags?": list[str]})
    member = {name: i for i, name in enumerate(names)}
    assert v.is_valid(member) and v.is_valid({**member, "tags": ["a"]})
    assert reported(v, {**member, "f66": "x"}) == [("int_type", ("f66",), "int", "'x'")]
    missing = dict(member)
    del missing["f65"]
    assert reported(v, missing) == [("missing_key", ("f65",), 'required key "f65"', "missing")]
    assert not v.is_valid({**member, "extra": 1}) and not v.is_valid({**member, "tags": [1]})


@pytest.mark.parametrize("value, member", [
    ([[1.5, 2.5], [3.5, -0.0], []], True),
    ([[1.5, 2.5], [3.5, 4]], False),  # an int among the floats
    ([[1.5, 2.5], (3.5, 4.5)], False),  # a tuple is not a list
    ([[1.5], "xy"], False),
    ([], True),
])
def test_lists_of_scalar_lists_are_decided_item_by_item(value, member):
    v = Validator(list[list[float]])
    assert v.is_valid(value) is member
    if all(isinstance(item, list) or isinstance(item, str) for item in value):
        assert v.is_valid_json(json.dumps(value)) is member
    if member:
        v.validate(value)
    else:
        assert failure(v, value).errors


def test_a_list_changing_under_the_check_is_reported():
    target = [1, 2, 3]
    grows = Validator(list[Annotated[int, at.Predicate(lambda item: target.append(0) or True)]])
    assert not grows.is_valid(target)
    target[:] = [1, 2, 3]
    assert reported(grows, target) == [
        ("mutated_during_validation", (), "a value that does not change while it is checked", "[1, 2, 3, 0]")
    ]


def test_a_dict_changing_between_the_passes_is_reported():
    value = {"a": 1, "tmp": 0}
    v = Validator({"a": Annotated[int, at.Predicate(lambda item: value.pop("tmp", None) is None or True)]})
    err = failure(v, value)
    assert (err.code, err.path) == ("mutated_during_validation", ())


class MovesKeyToTheEnd:
    """A predicate that, on its first call, pops key "a" from the dict and
    sets it again, so the key now stands after every other entry."""

    def __init__(self):
        self.target = None

    def __call__(self, item):
        if self.target is not None:
            target, self.target = self.target, None
            target["a"] = target.pop("a")
        return True


@pytest.mark.parametrize(
    "clauses",
    [{str: int}, {t.anything: int}, {}, {str: t.anything}],
    ids=["str keys", "any keys", "closed", "open"],
)
def test_a_required_field_moved_under_the_check_counts_once(clauses):
    moves = MovesKeyToTheEnd()
    v = Validator({"a": Annotated[int, at.Predicate(moves)], "b": int, **clauses})
    value = {"a": 1}
    moves.target = value
    assert not v.is_valid(value)
    moves.target = value
    assert reported(v, value) == [("missing_key", ("b",), 'required key "b"', "missing")]


def test_a_set_changing_under_the_check_is_reported():
    value = {1, 2, 3}
    v = Validator(set[Annotated[int, at.Predicate(lambda item: value.add(item + 100) or True)]])
    assert not v.is_valid(value)
    value.clear()
    value.update({1, 2, 3})
    assert failure(v, value).code == "mutated_during_validation"


def test_set_failures_are_ordered_by_their_text():
    v = Validator(set[int])
    for value in ({"b", "a", "c"}, {"c", "b", "a"}):
        assert [item["value"] for item in failure(v, value).errors] == ["'a'", "'b'", "'c'"]
        assert failure(v, value, fail_fast=True).value == "'a'"


@dataclasses.dataclass
class Point:
    x: int
    y: str = "origin"


class FlakyPoint(Point):
    """A Point whose `x` is a property raising the exception it is given."""

    error = None

    @property
    def x(self):
        raise self.error


def flaky_point(error):
    point = object.__new__(FlakyPoint)
    point.error, point.y = error, "here"
    return point


def test_objects_are_read_with_the_attribute_protocol():
    shape = Validator(Point)
    assert shape.is_valid(Point(1))
    assert reported(shape, Point(1, 2)) == [("string_type", ("y",), "str", "2")]
    gone = Point(1)
    del gone.x
    assert reported(shape, gone) == [("missing_attribute", ("x",), 'attribute "x"', "missing")]
    # A property raising an ordinary exception is a missing attribute.
    assert reported(shape, flaky_point(ValueError("no"))) == [
        ("missing_attribute", ("x",), 'attribute "x"', "missing")
    ]
    with pytest.raises(KeyboardInterrupt):
        shape.is_valid(flaky_point(KeyboardInterrupt()))
    with pytest.raises(KeyboardInterrupt):
        shape.validate(flaky_point(KeyboardInterrupt()))


def test_a_cyclic_value_is_a_recursion_loop():
    tree = t.recursive(lambda s: list[s] | int)
    value = []
    value.append(value)
    assert not tree.is_valid(value)
    assert reported(tree, value)[0][:2] == ("recursion_loop", (0,))
    assert tree.is_valid([[1, [2]], 3])


def nested(depth, leaf=1):
    value = leaf
    for _ in range(depth):
        value = [value]
    return value


def test_deep_values_hit_the_guards_not_the_native_stack():
    tree = t.recursive(lambda s: list[s] | int)
    assert tree.is_valid(nested(100))
    assert not tree.is_valid(nested(600))
    err = failure(tree, nested(600))
    assert (err.code, err.expected) == ("recursion_limit", "at most 128 levels of recursion")
    # Four lists per definition: 512 open dispatches come before 128 back edges.
    deep = t.recursive(lambda s: list[list[list[list[s]]]] | int)
    assert not deep.is_valid(nested(600))
    err = failure(deep, nested(600))
    assert (err.code, err.expected) == ("recursion_limit", "at most 512 levels of nesting")


def test_an_intersection_explains_independent_failures_inside_the_value():
    both = t.intersection({"a": int, str: t.anything}, {"b": str, str: t.anything})
    assert reported(both, {"a": "x", "b": 1}) == [
        ("int_type", ("a",), "int", "'x'"),
        ("string_type", ("b",), "str", "1"),
    ]
    assert len(reported(both, {"a": "x", "b": 1}, fail_fast=True)) == 1
    # A member rejecting the value as a whole ends the explanation.
    assert reported(both, [1]) == [("dict_type", (), "dict", "[1]")]


def raising(value):
    raise ZeroDivisionError("no")


growing = [1]


@pytest.mark.parametrize(
    "validator, value, violations",
    [
        # The branch that got deepest wins; on a tie the earlier member.
        (t.union({"a": str}, {"a": {"b": int}}), {"a": {"b": "x"}}, [("int_type", ("a", "b"))]),
        (t.union({"a": int}, {"a": str, "b": int}), {"a": 1.5}, [("int_type", ("a",))]),
        # Nothing got deeper: a branch that met a signal is reported ...
        (t.union(Annotated[int, at.Predicate(raising)], str), 3, [("predicate_error", ())]),
        (
            t.union(list[Annotated[int, at.Predicate(lambda item: growing.append(0) or True)]], str),
            growing,
            [("mutated_during_validation", ())],
        ),
        # ... and otherwise the union as a whole.
        (t.union({"a": int}, list[int]), 5, [("union_error", ())]),
    ],
)
def test_which_union_branch_is_reported(validator, value, violations):
    assert [(code, path) for code, path, _, _ in reported(validator, value)] == violations
