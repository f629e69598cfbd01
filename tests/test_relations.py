"""Relations between schemas: is_empty, is_subtype_of, relation_to and
is_equivalent, through the public API."""

import enum
import sys
from typing import Annotated, Literal

import pytest

import tarnwick as t
from tarnwick import Validator, complement, intersection, nothing, recursive, union

annotated_types = pytest.importorskip("annotated_types")
Ge, Gt, Le, Lt, MinLen = (annotated_types.Ge, annotated_types.Gt, annotated_types.Le, annotated_types.Lt,
                          annotated_types.MinLen)


class Base:
    pass


class Derived(Base):
    pass


class Color(enum.Enum):
    RED = "r"
    GREEN = "g"


class Number(enum.IntEnum):
    ONE = 1


# Enumerations with instances beyond the members they list: one without
# members (a subclass's members are its instances), one whose `_missing_`
# makes pseudo-members, and a flag (whose combinations are members).
class Unlisted(enum.Enum):
    pass


class Listed(Unlisted):
    ONE = 1


class Pseudo(enum.Enum):
    ONE = 1
    TWO = 2

    @classmethod
    def _missing_(cls, value):
        member = object.__new__(cls)
        member._name_, member._value_ = f"V{value}", value
        return member


class Permission(enum.Flag):
    READ = 1
    WRITE = 2


class Meta(type):
    def __instancecheck__(cls, instance):
        return True


class Ducky(metaclass=Meta):
    pass


def json_tree(leaves):
    return recursive(lambda t: union(*leaves, list[t], dict[str, t]))


RELATIONS = [
    # (sub, sup, answer)
    (bool, int, "subset"),
    (int, bool, "not_subset"),
    (list[bool], list[int], "subset"),
    (list[int], list[bool], "not_subset"),
    (tuple[int, str], tuple[int] | tuple[int, str], "subset"),
    (tuple[int, str], tuple[int, int] | tuple[str, str], "not_subset"),
    (Literal[1], Literal[True], "not_subset"),
    (Literal["a", "b"], str, "subset"),
    (Literal["a", "b"], Literal["a", "b", "c"], "subset"),
    (Literal["a", "z"], Literal["a", "b"], "not_subset"),
    (Literal[float("nan")], nothing, "subset"),
    ({"a": int}, {"a": int, "b?": str}, "subset"),
    ({"a": int}, {"a": int, "b": str}, "not_subset"),
    ({"a": int, "b": str}, {"a": int}, "not_subset"),
    ({"a": int, "b": str}, dict, "subset"),
    (intersection(int, str), nothing, "subset"),
    (int, nothing, "not_subset"),
    (Derived, Base, "subset"),
    (Base, Derived, "not_subset"),
    (Color, Literal[Color.RED, Color.GREEN], "subset"),
    (Color, Literal[Color.RED], "not_subset"),
    (Number, int, "undecided"),
    (Unlisted, None, "not_subset"),
    (Unlisted, nothing, "not_subset"),
    (Unlisted, Literal[Listed.ONE], "undecided"),
    (Pseudo, Literal[Pseudo.ONE, Pseudo.TWO], "undecided"),
    (Pseudo, Literal[Pseudo.ONE], "not_subset"),
    (Permission, Literal[Permission.READ, Permission.WRITE], "undecided"),
    (Ducky, Base, "undecided"),
    (Annotated[int, Ge(5)], Annotated[int, Gt(1)], "subset"),
    (Annotated[int, Ge(0)], int, "subset"),
    (Literal[3], Annotated[int, Gt(1)], "subset"),
    (Literal[0], Annotated[int, Gt(1)], "not_subset"),
    (json_tree([int]), json_tree([int, float]), "subset"),
    (json_tree([int, float]), json_tree([int]), "not_subset"),
    (int, complement(str), "subset"),
    (complement(int), complement(bool), "subset"),
    (complement(bool), complement(int), "not_subset"),
]


@pytest.mark.parametrize("sub, sup, answer", RELATIONS)
def test_relation_to(sub, sup, answer):
    v = Validator(sub)
    assert v.relation_to(sup) == answer
    assert v.is_subtype_of(sup) is (answer == "subset")


EMPTINESS = [
    (intersection(int, str), True),
    (Annotated[int, Gt(1), Lt(2)], True),
    (Annotated[float, Gt(1), Lt(2)], False),
    (Annotated[int, Ge(5), Le(5)], False),
    (Annotated[int, Gt(5), Le(5)], True),
    ({"a": nothing}, True),
    ({"a?": nothing}, False),
    (tuple[int, nothing], True),
    (list[nothing], False),
    (Annotated[set[bool], MinLen(3)], True),
    (recursive(lambda t: tuple[int, t]), True),
    (recursive(lambda t: int | tuple[int, t]), False),
    (Literal[float("nan")], True),
    (complement(t.anything), True),
    (complement(int), False),
]


@pytest.mark.parametrize("schema, empty", EMPTINESS)
def test_is_empty(schema, empty):
    v = Validator(schema)
    assert v.is_empty() is empty
    if empty:
        assert v.relation_to(nothing) == "subset"


def test_equivalence():
    assert Validator(int).is_equivalent(bool | int)
    assert Validator(bool | int).is_equivalent(int)
    assert not Validator(int).is_equivalent(bool)
    assert Validator(json_tree([int])).is_equivalent(json_tree([int]))


def test_open_enumerations_hold_more_than_their_listed_members():
    assert Listed.ONE in Validator(Unlisted)
    assert Pseudo(5) in Validator(Pseudo) and Pseudo(5) not in Validator(Literal[Pseudo.ONE, Pseudo.TWO])
    assert not Validator(Pseudo).is_equivalent(Literal[Pseudo.ONE, Pseudo.TWO])
    assert Validator(Color).is_equivalent(Literal[Color.RED, Color.GREEN])


def test_first_direction_failing_skips_the_second():
    seen = []

    def record(value):
        seen.append(value)
        return True

    watched = Annotated[Color | int, annotated_types.Predicate(record)]
    # Deciding Color against the refinement checks each member, which calls
    # the predicate; the equivalence stops after the first direction fails.
    assert not Validator(watched).is_equivalent(Color)
    assert seen == []
    assert Validator(Color).relation_to(watched) == "subset"
    assert seen == [Color.RED, Color.GREEN]


def test_the_bar():
    assert (Validator(bool).is_subtype_of(int), Validator(int).relation_to(bool),
            Validator(int).is_equivalent(bool | int), intersection(int, str).is_empty()) == (
                True, "not_subset", True, True)


def test_other_is_built_by_the_frontend():
    with pytest.raises(NotImplementedError):
        Validator(int).is_subtype_of({1, 2})
    assert Validator(bool).is_subtype_of(Validator(int))
    v = Validator(Literal["x"])
    assert v.relation_to(Literal["x", "y"]) == "subset"
    assert v == Validator(Literal["x"])  # the receiver is unchanged


def test_exceptions_in_user_code_become_unknown():
    class Angry:
        def __eq__(self, other):
            raise RuntimeError("no")

        def __lt__(self, other):
            raise RuntimeError("no")

        __hash__ = object.__hash__

    class AngryInt(int):
        def __lt__(self, other):
            raise RuntimeError("no")

        __gt__ = __le__ = __ge__ = __lt__

    a, b = Angry(), Angry()
    assert Validator(Literal[a]).relation_to(Literal[b]) == "undecided"
    between = Validator(Annotated[int, Gt(AngryInt(1)), Lt(AngryInt(5))])
    assert between.relation_to(nothing) == "undecided"
    assert between.is_empty() is False
    # an exception raised by a predicate while checking a literal is a non-member
    def predicate(value):
        raise ValueError(value)

    assert Validator(Literal[1]).relation_to(Annotated[int, annotated_types.Predicate(predicate)]) == "not_subset"


def test_signatures_and_docstrings():
    assert Validator.is_empty.__text_signature__ == "($self)"
    for name in ("is_subtype_of", "relation_to", "is_equivalent"):
        assert getattr(Validator, name).__text_signature__ == "($self, other, /)"
    assert "unsatisfiable" in Validator.is_empty.__doc__
