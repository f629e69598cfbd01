"""The keywords no node of the algebra states exactly, as checks the walk runs.

Each check is a callable a ``Predicate`` constraint holds: the walk calls it
with the value (for a JSON document, the Python object the node denotes) and it
answers exactly what the keyword asks. Relations treat a predicate as unknown,
so a schema carrying one is compared soundly, if less sharply; a check may
say, through ``_tarnwick_implies(other)``, that every value it passes passes
``other`` too (True only where that is proved). Checks that need
a subschema hold a ``SubValidator``, which builds that subschema's validator
once; when the subschema refers back into a definition still being built, it
is built on first use instead.
"""

from __future__ import annotations

import threading
from decimal import Decimal, InvalidOperation, localcontext

import tarnwick._tarnwick as t


class Marker:
    """An Annotated metadata item carrying one constraint attribute."""

    def __init__(self, **attribute: object):
        self.__dict__ = attribute


def json_key(value: object) -> object:
    """A hashable key equal for two values exactly when JSON equality holds."""
    if value is True or value is False:
        return ("bool", value)
    if isinstance(value, (int, float)):
        return ("number", value)  # Python's == on numbers is JSON's: 1 == 1.0
    if isinstance(value, list):
        return ("array", tuple(json_key(item) for item in value))
    if isinstance(value, dict):
        return ("object", frozenset((key, json_key(item)) for key, item in value.items()))
    return (type(value).__name__, value)


def unique_items(values: list) -> bool:
    seen = set()
    for value in values:
        key = json_key(value)
        if key in seen:
            return False
        seen.add(key)
    return True


class MultipleOf:
    """multipleOf with a divisor that is not an integer, in decimal arithmetic."""

    def __init__(self, divisor: float):
        self.divisor = Decimal(repr(divisor))

    def __call__(self, value: object) -> bool:
        try:
            with localcontext() as context:
                context.prec = 1200
                return Decimal(repr(value)) % self.divisor == 0
        except (InvalidOperation, ValueError):
            return False

    def __repr__(self) -> str:
        return f"multipleOf({self.divisor})"

    def _tarnwick_implies(self, other: object) -> bool:
        return isinstance(other, MultipleOf) and self.divisor % other.divisor == 0


class SubValidator:
    """The validator of one subschema, built eagerly or on first use."""

    def __init__(self, build, validator=None):
        self.build = build
        self.validator = validator
        self.lock = threading.Lock()

    def get(self):
        validator = self.validator
        if validator is None:
            with self.lock:
                if self.validator is None:
                    self.validator = self.build()
                validator = self.validator
        return validator

    def is_valid(self, value: object) -> bool:
        return self.get().is_valid(value)

    def within(self, other: SubValidator, kind=None) -> bool:
        """Whether every value of this subschema (of `kind`, when given) is one of `other`'s."""
        mine = self.get() if kind is None else t.intersection(kind, self.get())
        return mine.is_subtype_of(other.get())


_asking = threading.local()  # the (check, other) pairs whose implication this thread is deciding


def once_at_a_time(ask):
    """`ask(self, other)`, unproved when asked again inside its own answer (a subschema
    that refers back to the check would otherwise ask the same question without end)."""
    def implies(self, other: object) -> bool:
        pending = _asking.__dict__.setdefault("pairs", set())
        pair = (id(self), id(other))
        if pair in pending:
            return False
        pending.add(pair)
        try:
            return ask(self, other)
        finally:
            pending.discard(pair)
    return implies


class Contains:
    """At least `least` and at most `most` items valid against a subschema."""

    def __init__(self, schema: SubValidator, least: int, most: int | None):
        self.schema, self.least, self.most = schema, least, most

    def __call__(self, values: list) -> bool:
        count = sum(1 for value in values if self.schema.is_valid(value))
        return count >= self.least and (self.most is None or count <= self.most)


class PropertyNames:
    """Every key is valid against `schema`; `names` holds the strings among its
    values (or more), and only they are compared."""

    def __init__(self, schema: SubValidator, names: SubValidator):
        self.schema, self.names = schema, names

    def __call__(self, mapping: dict) -> bool:
        return all(self.schema.is_valid(key) for key in mapping)

    @once_at_a_time
    def _tarnwick_implies(self, other: object) -> bool:
        """The names this check admits are names `other` admits."""
        return isinstance(other, PropertyNames) and self.names.within(other.names, str)


class PatternProperties:
    """Each property matching a pattern satisfies that pattern's subschema; the
    others that no `properties` entry names satisfy `additionalProperties`.
    `texts` are the patterns as written, in the order of `patterns`."""

    def __init__(self, patterns: list, named: frozenset, additional: SubValidator | None, texts: tuple):
        self.patterns, self.named, self.additional, self.texts = patterns, named, additional, texts

    @once_at_a_time
    def _tarnwick_implies(self, other: object) -> bool:
        """The same patterns, each asking no more here than there; and the keys no pattern
        matches free there, or checked there only where they are checked here too (no key
        named here is unnamed there), with values here among those there."""
        if not isinstance(other, PatternProperties) or set(self.texts) != set(other.texts):
            return False
        theirs = dict(zip(other.texts, (schema for _, schema in other.patterns)))
        if not all(schema.within(theirs[text]) for text, (_, schema) in zip(self.texts, self.patterns)):
            return False
        if other.additional is None:
            return True
        return self.additional is not None and self.named <= other.named and self.additional.within(other.additional)

    def __call__(self, mapping: dict) -> bool:
        for key, value in mapping.items():
            matched = False
            for pattern, schema in self.patterns:
                if pattern.is_valid(key):
                    matched = True
                    if not schema.is_valid(value):
                        return False
            if not matched and key not in self.named and self.additional is not None:
                if not self.additional.is_valid(value):
                    return False
        return True
