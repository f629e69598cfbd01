"""Hypothesis strategies that generate the members of a validator.

    from hypothesis import given
    from tarnwick.strategies import members

    User = tarnwick.Validator({"name": str, "age": Annotated[int, Ge(0)], "tags?": list[str]})

    @given(members(User))
    def test_greeting(user):
        assert greeting(user).startswith("Hello")

`members(v)` draws values `x` with `v.is_valid(x)`; `json_documents(v)` draws
JSON texts that `v.is_valid_json` accepts. Both are built from the schema
itself rather than by filtering a wider strategy: numbers from their bounds
and divisors, texts from the automaton of their patterns, records with their
required fields and their optional fields present or absent, unions by
choosing a branch, recursion to a bounded depth. Values shrink toward small
ones: 0, "", empty containers, the first branch of a union (the base case of
a recursive schema).

Intersections, complements, predicates and constraints that cannot be built
directly draw from the positive side and keep the members; when that keeps
almost nothing, drawing raises `FilterTooStrict` (a hypothesis
`FailedHealthCheck`) naming the part of the schema at fault. Classes are drawn with `hypothesis.strategies.from_type`, so a
class hypothesis cannot build needs `register_type_strategy`.

This module needs hypothesis (`pip install tarnwick[hypothesis]`); importing
`tarnwick` alone never imports it.
"""

from tarnwick._generation.guarded_filter import FilterTooStrict
from tarnwick._generation.term_strategies import TermStrategies, documents
from tarnwick._tarnwick import Validator

__all__ = ["FilterTooStrict", "json_documents", "members"]


def _validator(schema):
    return schema if isinstance(schema, Validator) else Validator(schema)


def _checked(validator, json_mode, what):
    if validator.is_empty():
        raise ValueError(f"{validator!r} has no members, so there is nothing to generate; "
                         "check the schema (an intersection of disjoint parts, a bound that excludes every value)")
    strategy = TermStrategies(validator, json_mode).root_strategy()
    if strategy is None:
        raise ValueError(f"cannot generate {what} {validator!r}: every way to build one passes through a part "
                             "that has no " + ("JSON form (bytes, tuples, sets, classes, attribute schemas) "
                                               if json_mode else "strategy (a class hypothesis cannot build) ")
                             + "or needs more nesting than the recursion depth allows")
    return strategy


def members(schema):
    """A strategy for the members of `schema` (a `Validator`, or anything
    `Validator(...)` accepts): every value `x` it draws has
    `Validator.is_valid(x)`.

    Raises:
        ValueError: The schema has no members (`is_empty()`), or none can be
            built (every way passes through a class hypothesis cannot build).
        FilterTooStrict: While drawing, naming the node, when a filtered
            part (an intersection, a complement, a predicate) rejects nearly
            every candidate.
    """
    return _checked(_validator(schema), False, "members of")


def json_documents(schema):
    """A strategy for JSON texts that `schema` accepts: each is `json.dumps`
    of a member built only from JSON values (dicts with str keys, lists, str,
    int, finite float, bool, None), and `Validator.is_valid_json` accepts it.

    Raises:
        ValueError: The schema has no members, or no member is a JSON value
            (bytes, tuples, sets, classes).
        FilterTooStrict: While drawing, as for `members`.
    """
    return documents(_checked(_validator(schema), True, "JSON documents for"))
