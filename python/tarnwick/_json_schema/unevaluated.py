"""unevaluatedProperties and unevaluatedItems, resolved by cases.

Which properties (or items) count as evaluated depends on which in-place
subschemas (allOf, anyOf, oneOf, if/then/else, dependentSchemas, $ref) a value
satisfies: a key some valid branch names in `properties`, matches by
`patternProperties` or covers by `additionalProperties` is evaluated, and the
others must satisfy `unevaluatedProperties`. So the keyword is the join, over
the ways a value can satisfy those branches, of "the branches that hold" met
with "the keys they leave unevaluated satisfy the keyword". Each way is a
*case*: a condition node and the evaluated set it implies. Cases with the same
set merge; with a single set left the condition drops out, and the keyword
becomes a plain record or list shape. Branch counts are small in practice; a
schema whose cases exceed MAX_CASES is refused, as is a reference that cycles
back without leaving the value.
"""

from __future__ import annotations

from dataclasses import dataclass
from itertools import combinations

import tarnwick._tarnwick as t
from tarnwick._json_schema import checks
from tarnwick._json_schema.shapes import Refinement, absent, list_shape, refused

MAX_CASES = 64


@dataclass(frozen=True)
class Evaluated:
    names: frozenset = frozenset()  # property names
    patterns: tuple = ()  # patternProperties patterns (ECMA-262 texts)
    all_properties: bool = False
    prefix: int = 0  # items evaluated by position
    all_items: bool = False
    contains: tuple = ()  # item schemas whose matching items are evaluated

    def __or__(self, other: Evaluated) -> Evaluated:
        return Evaluated(self.names | other.names, tuple(dict.fromkeys(self.patterns + other.patterns)),
                         self.all_properties or other.all_properties, max(self.prefix, other.prefix),
                         self.all_items or other.all_items, tuple(dict.fromkeys(self.contains + other.contains)))


def merged(cases: list, exhaustive: bool = False) -> list:
    """Cases with equal evaluated sets joined into one. When the cases are all
    the ways their schema can hold (`exhaustive`) and share one set, that set
    holds whenever the schema does, so no condition is left."""
    by_set: dict = {}
    for condition, evaluated in cases:
        by_set.setdefault(evaluated, []).append(condition)
    if exhaustive and len(by_set) == 1:
        return [(t.anything, next(iter(by_set)))]
    return [(conditions[0] if len(conditions) == 1 else t.union(*conditions), evaluated)
            for evaluated, conditions in by_set.items()]


def product(left: list, right: list) -> list:
    cases = [(t.intersection(cl, cr), el | er) for cl, el in left for cr, er in right]
    if len(cases) > MAX_CASES:
        raise OverflowError
    return merged(cases)


class Cases:
    """The cases of the in-place subschemas of one schema object."""

    def __init__(self, compiler):
        self.compiler = compiler
        self.visiting: set = set()

    def of(self, here) -> list:
        schema = here.schema
        if schema is True or not isinstance(schema, dict):
            return [(t.anything, Evaluated())]
        if schema is False:
            return []
        if id(schema) in self.visiting:
            raise RecursionError
        self.visiting.add(id(schema))
        try:
            with self.compiler.entering(here):
                return self.cases(here, schema)
        finally:
            self.visiting.discard(id(schema))

    def cases(self, here, schema: dict) -> list:
        compiler, keywords = self.compiler, here.draft.keywords
        cases = [(t.anything, self.own(here, schema))]
        if here.draft.ref_hides_siblings and "$ref" in schema:
            return self.of(compiler.target(here, "$ref"))
        for keyword in ("$ref", "$dynamicRef", "$recursiveRef"):
            if keyword in schema and keyword in keywords:
                cases = product(cases, self.of(compiler.target(here, keyword)))
        for i, member in enumerate(schema.get("allOf", [])):
            cases = product(cases, self.of(compiler.sub(here, "allOf", member, i)))
        if "anyOf" in schema:
            cases = product(cases, self.choices(here, "anyOf", at_least_one=True))
        if "oneOf" in schema:
            cases = product(cases, self.choices(here, "oneOf", at_least_one=False))
        if "if" in schema and "if" in keywords:
            cases = product(cases, self.condition(here, schema))
        for keyword in ("dependentSchemas", "dependencies"):
            if keyword in schema and keyword in keywords:
                for name, value in schema[keyword].items():
                    if isinstance(value, (dict, bool)):
                        present = t.complement(absent(name))
                        dependent = [(t.intersection(present, c), e)
                                     for c, e in self.of(compiler.sub(here, keyword, value, name))]
                        cases = product(cases, [(absent(name), Evaluated()), *dependent])
        return merged(cases, exhaustive=True)

    def own(self, here, schema: dict) -> Evaluated:
        """What the schema's own keywords evaluate whenever it holds."""
        keywords = here.draft.keywords
        names = frozenset(schema.get("properties", {})) if isinstance(schema.get("properties"), dict) else frozenset()
        patterns = tuple(schema.get("patternProperties", {})) if isinstance(schema.get("patternProperties"), dict) \
            else ()
        all_properties = "additionalProperties" in schema or "unevaluatedProperties" in schema
        if here.draft.prefix_items:
            prefix = len(schema.get("prefixItems", [])) if isinstance(schema.get("prefixItems"), list) else 0
            all_items = "items" in schema
            contains = (self.compiler.subschema(here, "contains", schema["contains"]),) \
                if "contains" in schema and "contains" in keywords else ()
        else:
            items = schema.get("items")
            prefix = len(items) if isinstance(items, list) else 0
            all_items = isinstance(items, (dict, bool)) or isinstance(items, list) and "additionalItems" in schema
            contains = ()
        all_items = all_items or "unevaluatedItems" in schema
        return Evaluated(names, patterns, all_properties, prefix, all_items, contains)

    def choices(self, here, keyword: str, at_least_one: bool) -> list:
        compiler = self.compiler
        members = compiler.schema_list(here, keyword)
        locations = [compiler.sub(here, keyword, value, i) for i, value in enumerate(here.schema[keyword])]
        cases = []
        sizes = range(1, len(members) + 1) if at_least_one else (1,)
        for size in sizes:
            for chosen in combinations(range(len(members)), size):
                condition = t.intersection(*[members[i] if i in chosen else t.complement(members[i])
                                             for i in range(len(members))])
                inner = [(condition, Evaluated())]
                for i in chosen:
                    inner = product(inner, self.of(locations[i]))
                cases.extend(inner)
                if len(cases) > MAX_CASES:
                    raise OverflowError
        return merged(cases, exhaustive=True)

    def condition(self, here, schema: dict) -> list:
        compiler = self.compiler
        holds = compiler.subschema(here, "if", schema["if"])
        then = [(holds, Evaluated())]
        then = product(then, self.of(compiler.sub(here, "if", schema["if"])))
        if "then" in schema:
            then = product(then, self.of(compiler.sub(here, "then", schema["then"])))
        otherwise = [(t.complement(holds), Evaluated())]
        if "else" in schema:
            otherwise = product(otherwise, self.of(compiler.sub(here, "else", schema["else"])))
        return merged(then + otherwise, exhaustive=True)


def unevaluated(compiler, here) -> object:
    """The node the schema's unevaluatedProperties/unevaluatedItems add."""
    schema, keywords = here.schema, here.draft.keywords
    try:
        with compiler.entering(here):
            cases = Cases(compiler).cases(here, without_unevaluated(schema))
    except OverflowError:
        raise refused(here, "unevaluatedProperties" if "unevaluatedProperties" in schema
                               else "unevaluatedItems", f"the subschemas beside it combine in more than "
                               f"{MAX_CASES} ways") from None
    except RecursionError:
        raise refused(here, "unevaluatedProperties" if "unevaluatedProperties" in schema
                               else "unevaluatedItems", "a reference beside it cycles back to this schema "
                               "without descending into the value") from None
    properties = schema.get("unevaluatedProperties", True) if "unevaluatedProperties" in keywords else True
    items = schema.get("unevaluatedItems", True) if "unevaluatedItems" in keywords else True
    shapes = []
    for condition, evaluated in cases:
        parts = [condition]
        if properties is not True:
            parts.append(closed_object(compiler, here, evaluated, properties))
        if items is not True:
            parts.append(closed_list(compiler, here, evaluated, items))
        shapes.append(t.intersection(*parts))
    return t.nothing if not shapes else shapes[0] if len(shapes) == 1 else t.union(*shapes)


def without_unevaluated(schema: dict) -> dict:
    """The schema as its other keywords see it: its own unevaluated keywords evaluate nothing yet."""
    return {k: v for k, v in schema.items() if k not in ("unevaluatedProperties", "unevaluatedItems")}


def closed_object(compiler, here, evaluated: Evaluated, schema: object):
    if evaluated.all_properties:
        return t.anything
    if not evaluated.patterns:
        rest = compiler.subschema(here, "unevaluatedProperties", schema)
        fields = {name + "?": t.anything for name in evaluated.names}
        if rest is not t.nothing:
            fields[str] = rest
        return t.union(t.complement(dict), t.Validator(fields))
    matchers = [(t.Validator(Refinement(str, (compiler.pattern(here, "patternProperties", p, p),))),
                 checks.SubValidator(None, t.anything)) for p in evaluated.patterns]
    check = checks.PatternProperties(matchers, evaluated.names,
                                     compiler.validator_of(here, "unevaluatedProperties", schema),
                                     tuple(evaluated.patterns))
    return t.union(t.complement(dict), t.Validator(Refinement(dict, (check,))))


def closed_list(compiler, here, evaluated: Evaluated, schema: object):
    if evaluated.all_items:
        return t.anything
    rest = compiler.subschema(here, "unevaluatedItems", schema)
    tail = t.union(rest, *evaluated.contains) if evaluated.contains else rest
    return t.union(t.complement(list), t.Validator(list_shape([t.anything] * evaluated.prefix, tail)))
