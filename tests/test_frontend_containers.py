"""Building generic containers and list literals: every shape of list, set,
frozenset, dict and tuple (unpacked tuples included), the typing aliases
that read the same, recursion through containers, and each refusal with its
exact text."""

import sys
import typing
from typing import Annotated, Literal, Optional, Union

import pytest
import typing_extensions as te
from annotated_types import MinLen

from tarnwick import Validator, recursive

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
LIST_HINT = "write the element type on its own, or a list of fixed length as the list literal [A, B]"
SET_HINT = (
    "write the element type on its own -- a set schema is homogeneous, so several element types "
    "are their union, set[A | B]"
)
ARITY = "{} takes exactly one type argument, and this one is written with {}: {}"
DICT_ARITY = "dict[...] needs a key type and a value type"
AFTER_TAIL = (
    "a tuple schema carries a fixed prefix and then a repeating tail, so nothing may follow the "
    "tail: write the repeating part last"
)
BEGINS_WITH_ELLIPSIS = "`...` repeats the element before it, so a tuple schema cannot begin with one"
LIST_ELLIPSIS = "`...` may appear only as the last element of a list schema"
UNPACK_NON_TUPLE = "only a tuple can be unpacked into a tuple schema; {} binds no element types at runtime"
REFINED_KEY = (
    "{} narrows the keys it governs, and a map key must be a key type or a Literal: write "
    'dict[str, V] to key every string, or dict[Literal["a"], V] (or {{"a": V}}) to key one. To '
    "constrain the keys themselves, check them beside the mapping rather than inside it"
)
NEEDS_ALIASES = pytest.mark.skipif(sys.version_info < (3, 12), reason="type statements need 3.12")

Ts = typing.TypeVarTuple("Ts")
NON_EMPTY = Annotated[str, MinLen(1)]


def refusal(spec, error=NotImplementedError):
    with pytest.raises(error) as caught:
        Validator(spec)
    return str(caught.value)


def nested_lists(levels):
    spec = int
    for _ in range(levels):
        spec = [spec]
    return spec


@pytest.mark.parametrize(
    "spec, same",
    [
        ([int], list[int]),
        ([int, ...], list[int]),
        (typing.List[int], list[int]),
        (typing.Set[str], set[str]),
        (typing.FrozenSet[str], frozenset[str]),
        (typing.Dict[str, int], dict[str, int]),
        (typing.Tuple[int, ...], tuple[int, ...]),
        (typing.Tuple[()], tuple[()]),
        (tuple[int, *tuple[str, ...]], tuple[int, str, ...]),
        (tuple[*tuple[int, str]], tuple[int, str]),
        (tuple[int, *tuple[()]], tuple[int]),
        (tuple[int, typing.Unpack[tuple[str, ...]]], tuple[int, str, ...]),
        (tuple[int, te.Unpack[tuple[str, ...]]], tuple[int, str, ...]),  # its own form before 3.12
        (list[te.ReadOnly[int]], list[int]),
        (list[typing.Required[int]], list[int]),
        (["a", "b"], [Literal["a"], Literal["b"]]),  # list items are values
        (dict[Literal["a", "b"], int], dict[Literal["b"] | Literal["a"], int]),
        (set[int | str], set[Union[str, int]]),
        (Optional[list[int]], list[int] | None),
    ],
)
def test_forms_that_denote_the_same_container(spec, same):
    assert Validator(spec) == Validator(same)


@pytest.mark.parametrize(
    "left, right",
    [
        ([int, str], tuple[int, str]),  # list versus tuple
        ([], list[int]),  # only the empty list versus any list
        ([int, str], [int, str, ...]),  # exact length versus a repeating tail
        (tuple[()], tuple[int, ...]),
        (set[int], frozenset[int]),
        (dict[str, int], {str: int, "a": int}),  # a mapping versus a record with a field
        (list[int], list[typing.Any]),
    ],
)
def test_different_shapes_stay_apart(left, right):
    assert Validator(left) != Validator(right)


@pytest.mark.parametrize(
    "spec, text",
    [
        (tuple[()], "tuple[()]"),
        (tuple[int, ...], "tuple[int, ...]"),
        (tuple[int, str], "tuple[int, str]"),
        (tuple[int, *tuple[str, ...]], "tuple[int, str, ...]"),
        ([], "[]"),
        ([int, str], "[int, str]"),
        ([int], "list[int]"),
        ([int, str, ...], "[int, str, ...]"),
        (list[typing.Any], "list[Any]"),
        (set[int], "set[int]"),
        (frozenset[bytes], "frozenset[bytes]"),
        (dict[str, int], "dict[str, int]"),
        (dict[int | None, list[str]], "dict[None | int, list[str]]"),
        (typing.Callable[[int], str], "Callable"),
    ],
)
def test_containers_print_as_their_annotation(spec, text):
    assert repr(Validator(spec)) == text


@pytest.mark.parametrize(
    "spec, message",
    [
        (set[int, str], ARITY.format("set[int, str]", 2, SET_HINT)),
        (frozenset[()], ARITY.format("frozenset[()]", 0, SET_HINT)),
        (list[()], ARITY.format("list[()]", 0, LIST_HINT)),
        (list[int, str], ARITY.format("list[int, str]", 2, LIST_HINT)),
        (dict[str], DICT_ARITY),
        (dict[str, int, bytes], DICT_ARITY),
        (tuple[..., int], BEGINS_WITH_ELLIPSIS),
        (tuple[int, ..., str], AFTER_TAIL),
        (tuple[int, ..., ...], AFTER_TAIL),
        (tuple[*tuple[int, ...], str], AFTER_TAIL),
        (tuple["X", ..., int], AFTER_TAIL),  # the scan refuses before any element is built
        (tuple[*Ts], UNPACK_NON_TUPLE.format("Ts")),
        (tuple[typing.Unpack[list[int]]], UNPACK_NON_TUPLE.format("list[int]")),
        ([...], LIST_ELLIPSIS),
        ([..., int], LIST_ELLIPSIS),
        ([int, ..., str], LIST_ELLIPSIS),
        ([..., ...], LIST_ELLIPSIS),
        (list["A"], "'A'" + FORWARD_REFERENCE),
        (dict[str, "B"], "'B'" + FORWARD_REFERENCE),
        (tuple[int, typing.ForwardRef("C")], "ForwardRef('C')" + FORWARD_REFERENCE),
        (set[typing.List["D"]], "ForwardRef('D')" + FORWARD_REFERENCE),
    ],
)
def test_container_refusals(spec, message):
    assert refusal(spec) == message


@pytest.mark.parametrize(
    "key",
    [NON_EMPTY, NON_EMPTY | int, Optional[NON_EMPTY]],
)
def test_a_refined_dict_key_is_refused_before_the_value_is_built(key):
    # The value is a forward reference: had it been built first, its refusal would show.
    assert refusal(dict[key, "Later"]) == REFINED_KEY.format(repr(key))


def test_plain_keys_are_accepted():
    for key in (str, int, Literal["a", "b"], str | None, typing.Any):
        Validator(dict[key, int])


def test_a_deeply_nested_list_literal_meets_the_depth_guard():
    assert Validator(nested_lists(127)) == Validator(nested_lists(127))
    assert "past the limit of 128" in refusal(nested_lists(128), ValueError)  # the term's own bound
    assert refusal(nested_lists(129)) == DEPTH_MESSAGE  # the frontend stops first
    assert refusal(nested_lists(100_000)) == DEPTH_MESSAGE


def test_a_list_literal_changed_while_it_is_read_keeps_its_items():
    spec = []

    class Clearing:
        @property
        def __supertype__(self):
            spec.clear()
            return int

    spec.extend([Clearing(), str, bytes])
    assert Validator(spec) == Validator([int, str, bytes])


# --- recursion through containers -------------------------------------------


def test_recursive_builders_tie_through_records_and_lists():
    tree = recursive(lambda t: {"value": int, "children": list[t]})
    assert repr(tree) == "recursive(lambda X: {'children': list[X], 'value': int})"
    assert repr(recursive(lambda t: [int, t, ...])) == "recursive(lambda X: [int, X, ...])"
    assert repr(recursive(lambda t: dict[str, t] | tuple[t, ...] | None)) == (
        "recursive(lambda X: None | tuple[X, ...] | dict[str, X])"
    )


def aliases(source):
    namespace = {"typing": typing}
    exec(source, namespace)
    return namespace


@NEEDS_ALIASES
def test_recursive_aliases_tie_through_containers():
    ns = aliases("type Tree = list[Tree] | int")
    assert repr(Validator(ns["Tree"])) == "recursive(lambda X: int | list[X])"
    ns = aliases("type A = dict[str, B] | None\ntype B = tuple[A, ...]")
    assert repr(Validator(ns["A"])) == "recursive(lambda X: None | dict[str, tuple[X, ...]])"
    ns = aliases("type Json = None | int | str | list[Json] | dict[str, Json]")
    assert repr(Validator(ns["Json"])) == (
        "recursive(lambda X: None | int | str | list[X] | dict[str, X])"
    )


# --- what the containers admit ------------------------------------------------


@pytest.mark.parametrize(
    "spec, members, non_members",
    [
        ([int, str], [[1, "a"]], [[1], [1, "a", "b"], (1, "a")]),
        ([], [[]], [[1]]),
        ([int, str, ...], [[1], [1, "a", "b"]], [[], ["a"], [1, 2]]),
        (["a", "b"], [["a", "b"]], [["b", "a"]]),
        (tuple[()], [()], [(1,)]),
        (tuple[int, *tuple[str, ...]], [(1,), (1, "a", "b")], [(), (1, 2)]),
        (tuple[*tuple[int, str]], [(1, "a")], [(1,)]),
        (dict[Literal["a", "b"], int], [{"a": 1}, {}], [{"c": 1}]),
        (frozenset[int], [frozenset({1})], [{1}]),
        (typing.Callable[[int], str], [len, lambda: None], [1]),
        (Optional[list[int]], [None, [1]], [[None]]),
    ],
)
def test_containers_admit_their_shapes(spec, members, non_members):
    v = Validator(spec)
    assert [v.is_valid(m) for m in members] == [True] * len(members)
    assert [v.is_valid(m) for m in non_members] == [False] * len(non_members)
