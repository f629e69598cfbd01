"""Building Annotated constraints: how metadata items are read by duck
typing (the annotated_types markers and any object shaped like them),
which constraints a base can carry, their order and deduplication, and the
refusals with their exact texts."""

import math
import subprocess
import sys
import textwrap
from decimal import Decimal
from typing import Annotated, Literal, Optional

import annotated_types as at
import pytest

from tarnwick import Validator

ADMISSION = (
    "{} values have no {}, so this constraint admits none of them; constrain a base the "
    "constraint can be asked of"
)
NAN_BOUND = (
    "{} cannot be nan: every comparison with nan is false, so the bound admits no value at all. "
    "Write the bound you mean, or `nothing` for the empty set"
)
LENGTH = "{} must be a length a value can have, and {} is not"
MULTIPLE_NAN = (
    "MultipleOf(nan) is not a valid constraint: no value is a multiple of nan, because every "
    "comparison with nan is false. Write the step you mean"
)
MULTIPLE_ZERO = "MultipleOf(0) is not a valid constraint: no value is a multiple of zero. Use a nonzero divisor."
MULTIPLE_TEXT = (
    "MultipleOf({}) is not a valid constraint: a multiple is `value % n == 0`, and the remainder "
    "of a value that is not a number equals no zero, so no value would belong. Write the step as "
    "a number"
)
UNCHECKED = (
    " is a constraint this frontend does not check; a schema carrying it would admit the values "
    "it excludes, so it is refused rather than ignored"
)
TOO_DEEP = (
    " groups markers nested too deeply: a marker stands for the constraints it yields, and "
    "following this one does not bottom out"
)


def positive(value):
    return value > 0


class Plain:
    pass


class InstanceBound:
    """A marker whose bound lives in the instance dict only."""

    def __init__(self, ge):
        self.ge = ge


class ForwardingBound:
    """A marker that answers through __getattr__."""

    def __getattr__(self, name):
        if name == "lt":
            return 7
        raise AttributeError(name)


class SlotsWithoutBound:
    __slots__ = ("other",)


class Group(at.GroupedMetadata):
    def __init__(self, *members):
        self.members = members

    def __iter__(self):
        return iter(self.members)

    def __repr__(self):
        return f"Group{self.members!r}"


def nested_groups(levels):
    marker = at.Gt(0)
    for _ in range(levels):
        marker = Group(marker)
    return marker


@pytest.mark.parametrize(
    "spec, text",
    [
        (Annotated[int, at.Gt(0)], "Annotated[int, Gt(0)]"),
        (Annotated[int, at.Le(10), at.Gt(0)], "Annotated[int, Gt(0), Le(10)]"),
        (Annotated[int, at.Gt(0), at.Gt(0)], "Annotated[int, Gt(0)]"),  # one pooled bound, kept once
        (Annotated[int, at.Interval(gt=0, le=10)], "Annotated[int, Gt(0), Le(10)]"),
        (Annotated[int, at.Interval(ge=1)], "Annotated[int, Ge(1)]"),
        (Annotated[str, at.MinLen(1), at.MaxLen(5)], "Annotated[str, MinLen(1), MaxLen(5)]"),
        (Annotated[str, at.MaxLen(5), at.MinLen(1)], "Annotated[str, MinLen(1), MaxLen(5)]"),
        (Annotated[list[int], at.Len(2, 5)], "Annotated[list[int], MinLen(2), MaxLen(5)]"),
        (Annotated[bytes, at.Len(1)], "Annotated[bytes, MinLen(1)]"),
        (Annotated[float, at.MultipleOf(0.5)], "Annotated[float, MultipleOf(0.5)]"),
        (Annotated[Literal[3, 4], at.MultipleOf(2)], "Annotated[Literal[3] | Literal[4], MultipleOf(2)]"),
        (Annotated[Optional[int], at.Gt(0)], "Annotated[None | int, Gt(0)]"),
        (Annotated[str, at.Gt("a")], "Annotated[str, Gt('a')]"),
        (Annotated[tuple[int, ...], at.Ge((1,))], "Annotated[tuple[int, ...], Ge((1,))]"),
        (Annotated[float, at.Gt(Decimal("1.5"))], "Annotated[float, Gt(Decimal('1.5'))]"),  # pooled as is
        (Annotated[Plain, at.Gt(0), at.MinLen(1)], "Annotated[Plain, Gt(0), MinLen(1)]"),  # undecided
        (Annotated[int, positive], "Annotated[int, Predicate(...)]"),
        (Annotated[str, at.Predicate(str.islower)], "Annotated[str, Predicate(...)]"),
        (at.LowerCase[str], "Annotated[str, Predicate(...)]"),
        (at.IsNotFinite[float], "Annotated[float, Predicate(...)]"),
        (Annotated[float, at.Not(math.isnan)], "Annotated[float, Predicate(...)]"),
        (Annotated[int, InstanceBound(3)], "Annotated[int, Ge(3)]"),
        (Annotated[int, ForwardingBound()], "Annotated[int, Lt(7)]"),
        (Annotated[str, at.MaxLen(3), positive, at.MinLen(1)],
         "Annotated[str, MinLen(1), MaxLen(3), Predicate(...)]"),
        (Annotated[int, nested_groups(8)], "Annotated[int, Gt(0)]"),
        (Annotated[int, Group(at.Lt(9), "doc", Group(at.Ge(1)))], "Annotated[int, Ge(1), Lt(9)]"),
        (Annotated[dict[str, int], at.MaxLen(3)], "Annotated[dict[str, int], MaxLen(3)]"),
    ],
)
def test_constraints_are_read_sorted_and_deduplicated(spec, text):
    assert repr(Validator(spec)) == text


@pytest.mark.parametrize(
    "metadata",
    ["a description", at.DocInfo("documented"), Plain, SlotsWithoutBound(), InstanceBound(None), Group()],
    ids=["string", "docinfo", "class", "slots", "none-bound", "empty-group"],
)
def test_metadata_that_describes_nothing_leaves_the_base(metadata):
    assert Validator(Annotated[int, metadata]) == Validator(int)


def test_equal_constraints_written_differently_are_equal():
    assert Validator(Annotated[int, at.Gt(0), at.Le(5)]) == Validator(Annotated[int, at.Interval(gt=0, le=5)])
    assert Validator(Annotated[str, at.Len(1, 3)]) == Validator(Annotated[str, at.MaxLen(3), at.MinLen(1)])
    assert Validator(Annotated[int, at.Gt(0)]) != Validator(Annotated[int, at.Ge(0)])


# Each row is built in order in a fresh interpreter: a bound equal in value
# but not in type to one built before keeps its own type and text. The
# trailing `[]` is metadata that describes nothing; being unhashable, it keeps
# typing from answering the subscription with an equal alias it made before.
EQUAL_BOUNDS_OF_OTHER_TYPES = [
    ["Ge(2.0)", "Ge(2)"],
    ["Ge(2)", "Ge(2.0)", "Ge(True)"],
    ["Ge(0.5)", "MultipleOf(0.5)", "Ge(Fraction(1, 2))", "Ge(Decimal('0.5'))"],
    ["MultipleOf(Fraction(1, 2))", "MultipleOf(0.5)", "MultipleOf(Decimal('0.5'))"],
    ["Lt(1)", "Lt(1.0)", "Lt(Fraction(1, 1))", "Lt(Decimal('1'))"],
]


@pytest.mark.parametrize("markers", EQUAL_BOUNDS_OF_OTHER_TYPES, ids=" then ".join)
def test_equal_bounds_of_other_types_stay_apart_across_validators(markers):
    script = textwrap.dedent(
        f"""
        from decimal import Decimal
        from fractions import Fraction
        from typing import Annotated
        from annotated_types import Ge, Lt, MultipleOf
        from tarnwick import Validator

        built = []
        for text in {markers!r}:
            v = Validator(Annotated[float, eval(text), []])
            assert repr(v) == f"Annotated[float, {{text}}]", (text, repr(v))
            assert all(v != other for other in built), text
            built.append(v)
        together = Validator({{str(i): Annotated[float, eval(text), []] for i, text in enumerate({markers!r})}})
        fields = ", ".join(f"'{{i}}': Annotated[float, {{text}}]" for i, text in enumerate({markers!r}))
        assert repr(together) == "{{" + fields + "}}", repr(together)
        """
    )
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert completed.returncode == 0, completed.stderr[-2000:]


@pytest.mark.parametrize(
    "spec, error, message",
    [
        (Annotated[int, at.Len(0, 5)], NotImplementedError, ADMISSION.format("int", "length")),
        (Annotated[str, at.Gt(0)], NotImplementedError, ADMISSION.format("str", "order against that bound")),
        (Annotated[None, at.Gt(0)], NotImplementedError, ADMISSION.format("None", "order against that bound")),
        (Annotated[list[int], at.Gt(0)], NotImplementedError, ADMISSION.format("list", "order against that bound")),
        (Annotated[bytes, at.Gt("a")], NotImplementedError, ADMISSION.format("bytes", "order against that bound")),
        (Annotated[dict[str, int], at.Ge({})], NotImplementedError, ADMISSION.format("dict", "order against that bound")),
        (Annotated[str, at.MultipleOf(2)], NotImplementedError, ADMISSION.format("str", "number for a divisor")),
        (Annotated[Literal["a"], at.MultipleOf(2)], NotImplementedError, ADMISSION.format("str", "number for a divisor")),
        (Annotated[None | str, at.Gt(0)], NotImplementedError, ADMISSION.format("union", "order against that bound")),
        (Annotated[None, at.MinLen(1), at.Gt(0)], NotImplementedError, ADMISSION.format("None", "length")),
        (Annotated[float, at.Gt(float("nan"))], ValueError, NAN_BOUND.format("gt")),
        (Annotated[float, at.Interval(ge=0, le=Decimal("NaN"))], ValueError, NAN_BOUND.format("le")),
        (Annotated[int, at.MultipleOf(0)], ValueError, MULTIPLE_ZERO),
        (Annotated[int, at.MultipleOf(float("nan"))], ValueError, MULTIPLE_NAN),
        (Annotated[int, at.MultipleOf("2")], ValueError, MULTIPLE_TEXT.format("'2'")),
        (Annotated[str, at.MinLen(-1)], ValueError, LENGTH.format("min_length", "-1")),
        (Annotated[str, at.MaxLen(1.5)], ValueError, LENGTH.format("max_length", "1.5")),
        (Annotated[str, at.MaxLen(2**64)], ValueError, LENGTH.format("max_length", str(2**64))),
        (Annotated[int, at.Timezone(None)], NotImplementedError, "Timezone(tz=None)" + UNCHECKED),
        (Annotated[float, at.Unit("m")], NotImplementedError, "Unit(unit='m')" + UNCHECKED),
        # The group met ninth deep is the one quoted.
        (Annotated[int, nested_groups(9)], ValueError, repr(nested_groups(1)) + TOO_DEEP),
    ],
)
def test_refusals(spec, error, message):
    with pytest.raises(error) as caught:
        Validator(spec)
    assert str(caught.value) == message


def test_the_base_fails_before_the_metadata():
    with pytest.raises(NotImplementedError, match="forward reference"):
        Validator(Annotated[list["X"], at.Gt(float("nan"))])


def test_markers_of_many_classes_are_read_past_the_table_bound():
    # More classes than the attribute table keeps: later ones are probed each time.
    for i in range(300):
        marker = type(f"Bound{i}", (), {"ge": i})()
        assert repr(Validator(Annotated[int, marker])) == f"Annotated[int, Ge({i})]"


def test_attribute_errors_other_than_absence_propagate():
    class Exploding:
        @property
        def gt(self):
            raise LookupError("gt")

    with pytest.raises(LookupError):
        Validator(Annotated[int, Exploding()])


@pytest.mark.parametrize(
    "spec, members, non_members",
    [
        (Annotated[int, at.Interval(gt=0, le=10)], [1, 10], [0, 11, 5.0]),
        (Annotated[str, at.Len(1, 3)], ["a", "abc"], ["", "abcd"]),
        (Annotated[int, at.MultipleOf(3)], [0, 9], [4]),
        (Annotated[int | None, at.Ge(0)], [0], [-1, None]),  # the bound applies to None too
        (Annotated[int, positive], [1], [0]),
        (Annotated[int, InstanceBound(3)], [3], [2]),
        (Annotated[list[int], at.MinLen(1)], [[1]], [[]]),
    ],
)
def test_refined_values(spec, members, non_members):
    v = Validator(spec)
    assert [v.is_valid(m) for m in members] == [True] * len(members)
    assert [v.is_valid(m) for m in non_members] == [False] * len(non_members)
