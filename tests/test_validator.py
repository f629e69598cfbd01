"""The Validator object: construction, equality and hashing, `|`, copying,
pickling refusal, the type's own properties."""

import copy
import gc
import pickle
import typing
import weakref
from typing import Literal

import pytest

from tarnwick import Validator, anything, complement, intersection, nothing, recursive, union

PICKLE_MESSAGE = (
    "a Validator cannot be pickled: it holds the classes and callables its schema names, and "
    "those are what would have to travel. Send the schema instead and rebuild with "
    "Validator(...) on the other side; compiling is cheap, and `repr(validator)` gives an "
    "expression that rebuilds every form but a class or a predicate."
)


@pytest.mark.parametrize(
    "left, right",
    [
        (int, int),
        (int | str, str | int),
        (typing.Union[int, None], typing.Optional[int]),
        (Literal["a", "b"], Literal["b", "a"]),
        (typing.Any, object),  # the Any spelling is ignored by equality
    ],
)
def test_equal_schemas_compare_and_hash_equal(left, right):
    a, b = Validator(left), Validator(right)
    assert a == b
    assert hash(a) == hash(b)
    assert not (a != b)


@pytest.mark.parametrize(
    "left, right",
    [
        (Literal[1], Literal[True]),  # 1 == True, but the exact types differ
        (Literal[1], Literal[1.0]),
        (int, bool),
        (int, int | None),
        (Literal["a"], Literal["a", "b"]),
    ],
)
def test_different_schemas_are_unequal(left, right):
    assert Validator(left) != Validator(right)


def test_comparison_with_other_objects():
    v = Validator(int)
    assert (v == int) is False
    assert (v != int) is True
    with pytest.raises(TypeError):
        v < v  # noqa: B015


class Touchy:
    """A constant whose comparison and hash raise."""

    def __eq__(self, other):
        raise ValueError("no comparing")

    def __hash__(self):
        raise ValueError("no hashing")


def test_equality_and_hash_never_raise_for_constants():
    a, b = Validator(Touchy()), Validator(Touchy())
    assert a == a  # the very same pooled object
    assert a != b  # the comparison raised: counted unequal
    assert isinstance(hash(a), int)
    assert hash(a) == hash(Validator(a))


def test_construction_binds_one_positional_argument():
    with pytest.raises(TypeError):
        Validator(schema=int)
    with pytest.raises(TypeError):
        Validator()
    with pytest.raises(TypeError):
        Validator(int, str)


def test_or_in_both_orders():
    assert Validator(int) | str == Validator(str | int)
    assert str | Validator(int) == Validator(int | str)
    assert repr(Validator(int) | None) == "None | int"
    assert Validator(int) | Validator(str) == Validator(int | str)
    original = Validator(int)
    original | str
    assert original == Validator(int)  # operands are never changed


def test_or_keeps_the_receivers_constants():
    v = Validator(Literal["a"]) | Literal["b"]
    assert v == Validator(Literal["a", "b"])


def test_copies_are_equal_new_objects():
    v = Validator(int | Literal["x"])
    assert copy.copy(v) is not v
    assert copy.copy(v) == v
    assert copy.deepcopy(v, {}) == v
    assert copy.deepcopy(v) == v


def test_pickling_is_refused_with_guidance():
    with pytest.raises(TypeError) as info:
        pickle.dumps(Validator(int))
    assert str(info.value) == PICKLE_MESSAGE


def test_type_properties():
    assert Validator.__module__ == "tarnwick"
    assert Validator.__name__ == "Validator"
    assert Validator.__text_signature__ == "(schema, /)"
    assert Validator.__doc__.startswith("A compiled, immutable schema validator.")
    with pytest.raises(TypeError):
        type("Sub", (Validator,), {})
    v = Validator(int)
    with pytest.raises(AttributeError):
        v.extra = 1
    assert weakref.ref(v)() is v


def test_pool_objects_are_traversed_by_the_collector():
    class Marker:
        pass

    v = Validator(Marker)
    assert v in [r for r in gc.get_referrers(Marker) if isinstance(r, Validator)]
    marker = Marker()
    holder = Validator(marker)
    assert holder in gc.get_referrers(marker)


def test_validator_embedded_in_a_cycle_is_collected():
    class Node:
        pass

    node = Node()
    node.validator = Validator(node)  # node -> validator -> pool -> node
    ref = weakref.ref(node)
    del node
    gc.collect()
    assert ref() is None


def test_combinators_normal_forms():
    assert repr(union()) == "nothing"
    assert repr(intersection()) == "anything"
    assert union(int) == Validator(int)
    assert union(int, int) == Validator(int)
    assert complement(complement(int)) == Validator(int)
    assert complement(anything) == nothing
    assert complement(nothing) == anything
    assert repr(intersection(int, str)) == "intersection(int, str)"
    assert union(int, complement(int)) == anything  # excluded middle on a pure operand


def test_combinators_refuse_and_create_nothing():
    with pytest.raises(NotImplementedError):
        union(int, {1, 2})
    with pytest.raises(TypeError):
        complement()
    with pytest.raises(TypeError):
        union(schema=int)


def test_recursive_ties_and_refuses():
    with pytest.raises(TypeError):
        recursive(5)
    message = (
        "recursive schema is not contractive: the recursive reference must occur under a "
        "structural constructor (a list, tuple, set, dict, record, or object)"
    )
    for builder in (lambda t: t, lambda t: union(int, t), lambda t: complement(t)):
        with pytest.raises(ValueError) as info:
            recursive(builder)
        assert str(info.value) == message
    assert recursive(lambda t: int) == recursive(lambda t: int)


def test_recursive_builder_errors_propagate_and_the_stack_is_popped():
    def failing(t):
        raise KeyError("boom")

    with pytest.raises(KeyError):
        recursive(failing)
    kept = []
    recursive(lambda t: (kept.append(t), int)[1])
    assert repr(kept[0]) == "<...>"
    with pytest.raises(ValueError, match="unresolved recursive placeholder"):
        Validator(kept[0])
    inside = recursive(lambda t: (Validator(t | int), int)[1])  # sealing inside the builder works
    assert inside == recursive(lambda t: int)


def test_union_of_recursive_validators_keeps_each_definition():
    r = recursive(lambda t: int)
    doubled = union(r, r)
    assert doubled != r  # definitions are never merged
    assert union(r, anything) == anything  # unreachable definitions are pruned


def test_building_and_comparing_from_many_threads():
    import threading

    errors = []
    expected = Validator(Literal["a", 1] | None | int)

    def work():
        try:
            for _ in range(200):
                v = Validator(None | int) | Literal[1, "a"]
                if v != expected or hash(v) != hash(expected) or repr(v) != repr(expected):
                    errors.append(repr(v))
                    return
        except BaseException as exc:  # pragma: no cover - reported below
            errors.append(exc)

    threads = [threading.Thread(target=work) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
