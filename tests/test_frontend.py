"""Building validators from specs: the order in which a spec's form is
recognised, the leaf forms (scalars, None, Any, Never, classes, constants,
Literal, NewType, type aliases), unions, embedded validators, the depth
guard, and every refusal with its exact text."""

import collections.abc
import dataclasses
import enum
import sys
import threading
import typing
from typing import Literal, NamedTuple, NewType, Optional, TypedDict, Union

import pytest

from tarnwick import Validator, anything, intersection, nothing

DEPTH_MESSAGE = (
    "schema nesting is too deep to compile: the frontend descended 129 levels without reaching "
    "a leaf. A class whose own type appears in its fields is recursive and never bottoms out; "
    "write it with recursive(...), which ties the fixpoint explicitly."
)
TUPLE_MESSAGE = (
    "a tuple literal is not a schema; write a fixed-length tuple as tuple[A, B] (the list "
    "literal [A, B] is the fixed-length list)"
)
SET_MESSAGE = "a set literal is not a schema; write a set as set[T]"
FROZENSET_MESSAGE = "a frozen set literal is not a schema; write a frozen set as frozenset[T]"
FORWARD_REFERENCE = (
    " is a forward reference, and a schema is built from the types themselves: resolve the "
    "annotation first with typing.get_type_hints(..., include_extras=True), or write the type "
    "rather than its name"
)
TYPING_CONSTRUCT = (
    " is a typing construct, not a value: a type variable, ParamSpec, TypeVarTuple, or special "
    "form (such as Final or ClassVar) cannot be a schema; use a concrete type"
)
SPECIAL_FORM = (
    " is a typing special form, not a value; write a concrete type (for a union, X | Y or "
    "Union[X, Y])"
)
PROTOCOL_MESSAGE = "a Protocol must be @runtime_checkable to be used as a schema"
UNSUPPORTED_ORIGIN = (
    "unsupported typing form with origin {}; supported: list, set, dict, tuple, Union, "
    "Optional, Literal, Callable"
)
LITERAL_ALLOWS = "the typing spec allows None, an enum member, or an int, bool, str or bytes value"
LITERAL_TYPE = (
    " is a type rather than a constant, and is not a Literal argument: "
    + LITERAL_ALLOWS
    + ". Write the type on its own to admit its values, or a constant to admit one"
)
LITERAL_CONTAINER = (
    "{} is not a Literal argument: "
    + LITERAL_ALLOWS
    + ", and this one would be read as a schema of its own rather than as a constant. Write {}"
)
ALIAS_MESSAGE = (
    "recursive type alias is not contractive: the alias names itself outside any structural "
    "constructor, so it denotes no set. Put the self-reference under a list, tuple, set, dict, "
    "record, or object"
)
NEEDS_ALIASES = pytest.mark.skipif(sys.version_info < (3, 12), reason="type statements need 3.12")


def refusal(spec):
    with pytest.raises(NotImplementedError) as caught:
        Validator(spec)
    return str(caught.value)


class Color(enum.Enum):
    RED = 1
    GREEN = 2


class MyInt(int):
    pass


@typing.runtime_checkable
class Closeable(typing.Protocol):
    def close(self) -> None: ...


class Sized(typing.Protocol):
    def size(self) -> int: ...


def newtype_chain(length):
    """A NewType over int nested `length` times: `length + 1` frontend levels."""
    spec = int
    for i in range(length):
        spec = NewType(f"N{i}", spec)
    return spec


def aliases(source):
    """The type aliases a `type X = ...` source defines (3.12+)."""
    namespace = {"typing": typing, "Validator": Validator}
    exec(source, namespace)
    return namespace


# --- leaf forms ---------------------------------------------------------


@pytest.mark.parametrize(
    "spec, same",
    [
        (None, type(None)),
        (typing.Any, object),
        (typing.Never, nothing),
        (typing.NoReturn, nothing),
        (object, anything),
        (typing.List, list),  # a bare generic alias reads as its class
        (typing.Dict, dict),
        (typing.Tuple, tuple),
        (typing.FrozenSet, frozenset),
        (typing.Callable, collections.abc.Callable),
        (typing.Callable[[int], str], collections.abc.Callable),
        (typing.Callable[..., typing.Any], collections.abc.Callable),
        (NewType("UserId", int), int),
        (newtype_chain(3), int),
        (typing.Required[int], int),
        (typing.NotRequired[str], str),
        (5, Literal[5]),
        ("x", Literal["x"]),  # a str spec is the string itself, never a forward reference
        (b"x", Literal[b"x"]),
        (1.5, Literal[1.5]),
        (..., Literal[...]),
        (Color.RED, Literal[Color.RED]),
        (Literal[None], None),
        (Literal[1, "a", None], Union[Literal[1], Literal["a"], None]),
    ],
)
def test_forms_that_denote_the_same_schema(spec, same):
    assert Validator(spec) == Validator(same)


SCALARS_AND_CLASSES = [
    None, bool, int, float, str, bytes, list, tuple, set, frozenset, dict, object, typing.Never,
    MyInt, Color, Closeable, collections.abc.Callable, 1, True, "1", Color.RED,
]


def test_leaf_forms_are_distinct():
    validators = [Validator(spec) for spec in SCALARS_AND_CLASSES]
    for i, left in enumerate(validators):
        for j, right in enumerate(validators):
            assert (left == right) == (i == j), (SCALARS_AND_CLASSES[i], SCALARS_AND_CLASSES[j])


@pytest.mark.parametrize(
    "spec, text",
    [
        (typing.Any, "Any"),
        (object, "anything"),
        (typing.Never, "nothing"),
        (list, "list[anything]"),
        (tuple, "tuple[anything, ...]"),
        (set, "set[anything]"),
        (frozenset, "frozenset[anything]"),
        (dict, "dict[anything, anything]"),
    ],
)
def test_marked_any_and_bare_containers_print_as_built(spec, text):
    assert repr(Validator(spec)) == text


def test_a_readonly_qualifier_reads_as_its_type():
    read_only = getattr(typing, "ReadOnly", None)
    if read_only is None:
        pytest.skip("typing.ReadOnly needs 3.13")
    assert Validator(read_only[int]) == Validator(int)


# --- unions and Literal -----------------------------------------------------


@pytest.mark.parametrize(
    "spec, same",
    [
        (int | str, Union[str, int]),
        (Optional[int], int | None),
        (Union[int, Union[str, bytes]], bytes | str | int),
        (int | typing.Any, typing.Any),
        (int | typing.Never, int),
        (Union[int, Literal["a"]], Literal["a"] | int),
        (Literal["a", "b"], Literal["b"] | Literal["a"]),
        (Literal[Color.RED, Color.GREEN], Literal[Color.GREEN, Color.RED]),
    ],
)
def test_unions_are_joins_in_normal_form(spec, same):
    assert Validator(spec) == Validator(same)


def test_union_with_any_keeps_the_any_spelling():
    assert repr(Validator(int | typing.Any)) == "Any"
    assert repr(Validator(Optional[typing.Any])) == "Any"


@pytest.mark.parametrize(
    "spec, message",
    [
        (Literal[int], "<class 'int'>" + LITERAL_TYPE),
        (Literal[1, Color], "<enum 'Color'>" + LITERAL_TYPE),
        (Literal[[1]], LITERAL_CONTAINER.format(
            "a list", "list[T] for a list of values, or a tuple of them in the Literal")),
        (Literal[{"a": 1}], LITERAL_CONTAINER.format(
            "a dict", "dict[K, V], or a record written as a dict literal")),
        (Literal[{1}], LITERAL_CONTAINER.format("a set", "set[T]")),
        (Literal[((1, 2),)], TUPLE_MESSAGE),  # Literal[(1, 2)] would be Literal[1, 2]
        (Literal[frozenset({1})], FROZENSET_MESSAGE),
    ],
)
def test_literal_arguments_that_are_not_constants_are_refused(spec, message):
    assert refusal(spec) == message


def test_literal_arguments_are_read_in_value_position():
    # A str argument is the string, and an embedded validator is imported.
    assert Validator(Literal["int"]) != Validator(int)
    assert Validator(Literal[Validator(int), "a"]) == Validator(int | Literal["a"])


@pytest.mark.parametrize(
    "spec, quoted",
    [
        (Optional["X"], "ForwardRef('X')"),
        (Union[int, "Y"], "ForwardRef('Y')"),
        (typing.Required["Z"], "ForwardRef('Z')"),
    ],
)
def test_forward_references_in_type_positions_are_refused(spec, quoted):
    assert refusal(spec) == quoted + FORWARD_REFERENCE


def test_a_union_stops_at_its_first_failing_member():
    assert refusal(Union[int, "First", list[int]]) == "ForwardRef('First')" + FORWARD_REFERENCE
    assert refusal(Optional[list["Later"]]) == "'Later'" + FORWARD_REFERENCE


# --- classes ------------------------------------------------------------


def test_classes_are_instance_atoms_compared_by_identity():
    class Local:
        pass

    assert Validator(MyInt) != Validator(int)
    assert Validator(Local) == Validator(Local)
    assert Validator(Color) != Validator(Literal[Color.RED, Color.GREEN])
    assert Validator(Closeable) == Validator(Closeable)


@pytest.mark.parametrize("spec", [Sized, typing.Protocol])
def test_protocols_must_be_runtime_checkable(spec):
    assert refusal(spec) == PROTOCOL_MESSAGE


def test_runtime_checkable_protocols_are_instance_atoms():
    assert Validator(typing.SupportsInt) == Validator(typing.SupportsInt)
    assert Validator(Closeable) != Validator(typing.SupportsInt)


def test_bare_union_and_optional_are_refused():
    for form in (typing.Union, typing.Optional):
        message = refusal(form)
        if isinstance(form, type):  # interpreters where Union is a class
            assert message == repr(form) + SPECIAL_FORM
        else:
            assert message == repr(form) + TYPING_CONSTRUCT


@dataclasses.dataclass
class Point:
    x: int


class Pair(NamedTuple):
    a: int
    b: str


class Movie(TypedDict):
    title: str


@dataclasses.dataclass(frozen=True)
class Shade(enum.Enum):
    DARK = 1


@dataclasses.dataclass
class TupleRecord(tuple):
    x: int = 0


class KeysAndFields:
    __required_keys__ = frozenset()
    __dataclass_fields__ = {}


@pytest.mark.parametrize(
    "spec, shape",
    [
        (Movie, "{'title': str, str: anything}"),
        # The TypedDict test comes before the dataclass one.
        (KeysAndFields, "dict[str, anything]"),
        (Point, "intersection(tuple[anything, ...], Point, object(x=int))"),
        # The dataclass test comes before the named-tuple one.
        (TupleRecord, "intersection(tuple[anything, ...], TupleRecord, object(x=int))"),
        (Pair, "intersection(tuple[anything, ...], tuple[int, str], Pair)"),
        (collections.namedtuple("Pt", "x y"),
         "intersection(tuple[anything, ...], tuple[anything, anything], Pt)"),
    ],
    ids=lambda item: getattr(item, "__name__", ""),
)
def test_record_classes_are_recognised_in_order(spec, shape):
    # Met with the bare tuple, a class read as a record shows the shape it
    # was given next to its instance check.
    shown = repr(Validator(spec)) if shape.startswith(("{", "dict")) else repr(intersection(spec, tuple))
    assert shown == shape


def test_an_enum_skips_the_record_tests():
    assert Validator(Shade) == Validator(Shade)
    assert Validator(Shade) != Validator(Color)


def test_a_tuple_subclass_without_fields_is_an_instance_atom():
    class Row(tuple):
        pass

    assert Validator(Row) != Validator(tuple)


# --- validators as specs ----------------------------------------------------


def test_an_embedded_validator_denotes_its_own_schema():
    inner = Validator(Literal["x"])
    assert Validator(Validator(int)) == Validator(int)
    assert Validator(inner) == inner
    # Pool indices are remapped: "y" takes index 0 here, so "x" must move.
    assert Validator(Literal["y", inner]) == Validator(Literal["x", "y"])
    assert Validator(Literal[inner, Validator(Color)]) == Validator(Literal["x"] | Color)


# --- type aliases -------------------------------------------------------


@NEEDS_ALIASES
def test_a_plain_alias_is_inlined():
    ns = aliases("type Plain = int | str\ntype Outer = Plain | None")
    assert Validator(ns["Plain"]) == Validator(int | str)
    assert Validator(ns["Outer"]) == Validator(int | str | None)
    assert repr(Validator(ns["Outer"])) == repr(Validator(int | str | None))


@NEEDS_ALIASES
@pytest.mark.parametrize(
    "source, name",
    [
        ("type Loop = Loop | int", "Loop"),
        ("type Self = Self", "Self"),
        ("type A = B | None\ntype B = A | int", "A"),
        ("type Lit = typing.Literal[1] | Lit", "Lit"),
    ],
)
def test_a_self_reference_outside_a_constructor_is_not_contractive(source, name):
    with pytest.raises(ValueError) as caught:
        Validator(aliases(source)[name])
    assert str(caught.value) == ALIAS_MESSAGE


@NEEDS_ALIASES
def test_an_alias_whose_value_fails_is_read_again_next_time():
    ns = aliases("type Late = Missing | int")
    with pytest.raises(NameError):
        Validator(ns["Late"])
    with pytest.raises(NameError):  # no leftover placeholder from the failed expansion
        Validator(ns["Late"])
    ns["Missing"] = str
    assert Validator(ns["Late"]) == Validator(str | int)


@NEEDS_ALIASES
def test_a_subscripted_generic_alias_has_an_unsupported_origin():
    ns = aliases("type Pairs[T] = T | None")
    assert refusal(ns["Pairs"][int]) == UNSUPPORTED_ORIGIN.format("Pairs")


# --- refusals -----------------------------------------------------------


class TupleChild(tuple):
    pass


class SetChild(set):
    pass


class FrozenChild(frozenset):
    pass


@pytest.mark.parametrize(
    "spec, message",
    [
        ((int, str), TUPLE_MESSAGE),
        ((), TUPLE_MESSAGE),
        (TupleChild((int,)), TUPLE_MESSAGE),
        ({int}, SET_MESSAGE),
        (SetChild(), SET_MESSAGE),
        (frozenset({int}), FROZENSET_MESSAGE),
        (FrozenChild(), FROZENSET_MESSAGE),
        (typing.ForwardRef("X"), "ForwardRef('X')" + FORWARD_REFERENCE),
        (typing.TypeVar("T"), "~T" + TYPING_CONSTRUCT),
        (typing.ParamSpec("P"), "~P" + TYPING_CONSTRUCT),
        (typing.TypeVarTuple("Ts"), "Ts" + TYPING_CONSTRUCT),
        (typing.ClassVar, "typing.ClassVar" + TYPING_CONSTRUCT),
        (typing.Final, "typing.Final" + TYPING_CONSTRUCT),
        (Literal, "typing.Literal" + TYPING_CONSTRUCT),
        (type[int], UNSUPPORTED_ORIGIN.format("<class 'type'>")),
        (typing.Type[int], UNSUPPORTED_ORIGIN.format("<class 'type'>")),
        (typing.ClassVar[int], UNSUPPORTED_ORIGIN.format("typing.ClassVar")),
        (collections.abc.Sequence[int],
         UNSUPPORTED_ORIGIN.format("<class 'collections.abc.Sequence'>")),
        (typing.ParamSpec("Q").args, UNSUPPORTED_ORIGIN.format("~Q")),
    ],
)
def test_refusals(spec, message):
    assert refusal(spec) == message


def test_a_long_forward_reference_is_quoted_within_80_characters():
    reference = typing.ForwardRef("x" * 200)
    assert refusal(reference) == repr(reference)[:80] + "..." + FORWARD_REFERENCE


class Unrepresentable(type):
    def __repr__(cls):
        raise RuntimeError("no repr")


class Interrupting(type):
    def __repr__(cls):
        raise KeyboardInterrupt


def test_quoting_a_spec_whose_repr_fails():
    assert refusal(Literal[Unrepresentable("U", (), {})]) == "<unrepresentable>" + LITERAL_TYPE
    with pytest.raises(KeyboardInterrupt):  # a fatal signal is not replaced by the refusal
        Validator(Literal[Interrupting("I", (), {})])


# --- errors from the interpreter propagate -------------------------------------


class FailingMetadata:
    @property
    def __metadata__(self):
        raise LookupError("metadata")


class MetadataList:
    __origin__ = int
    __metadata__ = [1]


class MetadataWithoutOrigin:
    __metadata__ = (1,)


class FailingSupertype:
    @property
    def __supertype__(self):
        raise LookupError("supertype")


class FailingClassAttribute:
    @property
    def __class__(self):
        raise LookupError("class")


class ProbeMeta(type):
    def __getattr__(cls, name):
        if name == cls.failing:
            raise LookupError(name)
        raise AttributeError(name)


@pytest.mark.parametrize(
    "make, error",
    [
        (FailingMetadata, LookupError),
        (MetadataList, TypeError),
        (MetadataWithoutOrigin, AttributeError),
        (FailingSupertype, LookupError),
        (FailingClassAttribute, LookupError),  # isinstance consults __class__
        (lambda: ProbeMeta("K", (), {"failing": "__required_keys__"}), LookupError),
        (lambda: ProbeMeta("D", (), {"failing": "__dataclass_fields__"}), LookupError),
        (lambda: ProbeMeta("T", (tuple,), {"failing": "_fields"}), LookupError),
    ],
)
def test_interpreter_errors_propagate(make, error):
    spec = make()
    with pytest.raises(error):
        Validator(spec)


def test_protocol_lookups_that_fail_count_as_false():
    quiet = ProbeMeta("Quiet", (), {"failing": "_is_protocol"})
    assert Validator(quiet) == Validator(quiet)

    class Truthless:
        def __bool__(self):
            raise ValueError("no truth")

    class NotRuntime(metaclass=ProbeMeta):
        failing = "_is_runtime_protocol"
        _is_protocol = True

    class Unsure:
        _is_protocol = Truthless()

    assert refusal(NotRuntime) == PROTOCOL_MESSAGE
    assert Validator(Unsure) == Validator(Unsure)


# --- the depth guard ----------------------------------------------------------


def test_depth_guard_allows_129_levels_and_refuses_the_130th():
    assert Validator(newtype_chain(128)) == Validator(int)
    assert refusal(newtype_chain(129)) == DEPTH_MESSAGE
    # The counter is back where it was: the same build succeeds again.
    assert Validator(newtype_chain(128)) == Validator(int)


def test_a_build_inside_a_build_shares_the_depth():
    class Reentrant:
        def __init__(self, inner_length):
            self.inner_length = inner_length

        @property
        def __supertype__(self):
            Validator(newtype_chain(self.inner_length))
            return int

    Validator(Reentrant(127))  # one outer level plus 128 inner ones
    with pytest.raises(NotImplementedError) as caught:
        Validator(Reentrant(128))
    assert str(caught.value) == DEPTH_MESSAGE


def test_threads_count_their_depth_separately():
    deep = newtype_chain(128)
    failures = []
    start = threading.Barrier(4)

    def build_many():
        start.wait()
        for _ in range(50):
            try:
                Validator(deep)
            except Exception as error:  # noqa: BLE001 - collected for the assertion
                failures.append(error)

    threads = [threading.Thread(target=build_many) for _ in range(4)]
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)  # switch threads in the middle of builds
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert failures == []


# --- one form object named in several places -----------------------------------


def under_newtypes(spec, levels):
    """`spec` read `levels` frontend levels down, with no node around it."""
    for i in range(levels):
        spec = NewType(f"M{i}", spec)
    return spec


def is_refused_for_depth(spec):
    try:
        Validator(spec)
    except NotImplementedError as error:
        assert str(error) == DEPTH_MESSAGE
        return True
    return False


@pytest.mark.parametrize(
    "shared, levels_below",
    [(Literal["x"], 1), (Literal["x", 1, b"y"], 1), (int | None, 1), (list[int | None], 2)],
    ids=repr,
)
def test_a_form_read_again_deeper_still_meets_the_depth_guard(shared, levels_below):
    # The second naming of `shared` sits deeper than the first; whether it
    # fits under the bound is decided as if it were read for the first time,
    # and exactly where a chain of as many levels would stop.
    outcomes = set()
    for levels in range(120, 130):
        refused = is_refused_for_depth({"b": under_newtypes(int, levels + levels_below)})
        assert is_refused_for_depth({"b": under_newtypes(shared, levels)}) == refused
        assert is_refused_for_depth({"a": shared, "b": under_newtypes(shared, levels)}) == refused
        outcomes.add(refused)
    assert outcomes == {True, False}


def test_many_forms_each_named_twice_keep_their_own_nodes():
    forms = [tuple[(int,) * width] for width in range(1, 41)] + [list[int | bytes], dict[str, float]]
    record = {f"{name}{i:02d}": form for i, form in enumerate(forms) for name in ("a", "b")}
    fresh = {key: tuple[form.__args__] if form.__origin__ is tuple else form for key, form in record.items()}
    fresh["a40"], fresh["a41"] = list[int | bytes], dict[str, float]
    built = Validator(record)
    assert built == Validator(fresh)
    assert repr(built) == repr(Validator(fresh))
    assert "'b07': tuple[int, int, int, int, int, int, int, int]" in repr(built)


class RebindingMeta(type):
    """Rebinds a typing alias's arguments while the frontend probes the class."""

    def __getattr__(cls, name):
        if name == "__required_keys__":
            cls.alias.__args__ = cls.rebound
        raise AttributeError(name)


def test_a_typing_alias_rebound_during_a_build_is_read_afresh():
    alias = Literal["rebinding-a", "rebinding-b"]
    written = alias.__args__
    probe = RebindingMeta("Probe", (), {"alias": alias, "rebound": ("rebinding-c",)})
    try:
        built = Validator({"first": alias, "probe": probe, "second": alias})
    finally:
        alias.__args__ = written
    text = repr(built)
    assert "'first': Literal['rebinding-a'] | Literal['rebinding-b']" in text
    assert "'second': Literal['rebinding-c']" in text
