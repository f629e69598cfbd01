"""JSON Schema keywords mapped onto the schema algebra, one keyword at a time.

A schema object is the meet of what its keywords say. The keywords that apply
to one JSON type (``minLength`` to strings, ``properties`` to objects, ...)
narrow that type only, so a schema is first split by type: the union, over the
types it admits, of each type narrowed by its keywords. The applicators then
meet it with their combinations (``allOf`` a meet, ``anyOf`` a join, ``not`` a
complement, ``oneOf`` the join of each member without the others, ``if`` a
case split) and ``$ref`` with the definition it names; a definition that
reaches itself becomes a ``recursive`` term.

JSON's data model is read into Python's as ``json.loads`` gives it: integers
are ``int`` but never ``bool``, ``integer`` also admits integral floats, and
``enum``/``const`` compare by JSON equality (``1`` equals ``1.0``, ``true`` is
not ``1``), which literal nodes state by listing each number in both forms
(``literals.py``).
"""

from __future__ import annotations

from contextlib import contextmanager
from functools import lru_cache

import tarnwick._tarnwick as t
from tarnwick._json_schema import checks, ecma, formats
from tarnwick._json_schema.resources import IDENTIFYING, Location, Resources, pointer_segment
from tarnwick._json_schema.checks import Marker
from tarnwick._json_schema.json_values import FINITE_FLOAT, JSON_VALUE, json_kinds_within
from tarnwick._json_schema.literals import literals
from tarnwick._json_schema.shared_checks import shared
from tarnwick._json_schema.shapes import (ANY, CLOSED, Refinement, absent, fail, join, list_shape, meet, record,
                                          refine, refused)
from tarnwick._json_schema.unevaluated import unevaluated

JSON_TYPES = ("null", "boolean", "integer", "number", "string", "array", "object")
MAX_NESTING = 100  # subschemas inside one another (references included); deeper is refused, not overflowed
NOT_BOOL = t.complement(bool)
NUMBERS = t.union(int, FINITE_FLOAT)
# JSON counts 1.0 as an integer; the float bounds are FINITE_FLOAT's, so relations see one float kind in both.
INTEGRAL = t.union(int, t.Validator(Refinement(float, (*FINITE_FLOAT.__metadata__, Marker(multiple_of=1)))))
# Under a complement any float may stand (the complement is met with JSON values, whose floats are finite):
# plain floats keep the kinds of the complement plain for the relation methods.
LOOSE_NUMBERS = t.union(int, float)
LOOSE_INTEGRAL = t.union(int, t.Validator(Refinement(float, (Marker(multiple_of=1),))))
# The numbers of a `type` no numeric keyword narrows, by (integral, loose): built once, as NOT_BOOL is.
PLAIN_NUMBERS = {(integral, loose): t.intersection(NOT_BOOL, kinds)
                 for (integral, loose), kinds in {(True, False): INTEGRAL, (False, False): NUMBERS,
                                                   (True, True): LOOSE_INTEGRAL, (False, True): LOOSE_NUMBERS}.items()}
NUMBER_KEYWORDS = ("minimum", "maximum", "exclusiveMinimum", "exclusiveMaximum", "multipleOf")
STRING_KEYWORDS = ("minLength", "maxLength", "pattern", "format")
ARRAY_KEYWORDS = ("items", "prefixItems", "additionalItems", "minItems", "maxItems", "uniqueItems",
                  "contains", "minContains", "maxContains")
OBJECT_KEYWORDS = ("properties", "required", "additionalProperties", "patternProperties",
                   "propertyNames", "minProperties", "maxProperties", "dependentRequired",
                   "dependentSchemas", "dependencies")
DEPENDENCY_KEYWORDS = ("dependentRequired", "dependentSchemas", "dependencies")
TYPED_KEYWORDS = frozenset(NUMBER_KEYWORDS + STRING_KEYWORDS + ARRAY_KEYWORDS + OBJECT_KEYWORDS)
UNEVALUATED_KEYWORDS = ("unevaluatedProperties", "unevaluatedItems")
# The keywords a schema object may hold beside its type's: without any of them, the object is its type split.
COMBINING_KEYWORDS = frozenset({"const", "enum", "$ref", "$dynamicRef", "$recursiveRef", "allOf", "anyOf", "oneOf",
                                "if", "not", *UNEVALUATED_KEYWORDS})
SCALARS = (str, int, float, bool, type(None))
LOWER_BOUNDS, UPPER_BOUNDS, DIVISORS = frozenset({"ge", "gt"}), frozenset({"le", "lt"}), frozenset({"multiple_of",
                                                                                                  "divisor"})

class Restart(Exception):
    """A definition turned out to reach itself; build it again as a recursive term."""

    def __init__(self, key):
        self.key = key


def excludes_nonfinite(constraints: list) -> bool:
    """Whether numeric constraints already refuse NaN and the infinities: both a lower and an
    upper bound (NaN fails every comparison), or a divisor (their remainder is never 0)."""
    names = {name for constraint in constraints for name in vars(constraint)}
    return not (names.isdisjoint(LOWER_BOUNDS) or names.isdisjoint(UPPER_BOUNDS)) or not names.isdisjoint(DIVISORS)


def leaf_key(schema: dict, draft, unconstrained) -> tuple | None:
    """A key equal for two schema objects exactly when their keywords hold the same values of the
    same types (so 1, 1.0 and true differ) and they are read alike; None for an object with an
    identifier or a value other than a scalar or an array of scalars, whose node may depend on
    where it is."""
    if not IDENTIFYING.isdisjoint(schema):
        return None
    items = []
    for keyword, value in schema.items():
        kind = type(value)
        if kind is list:
            if not all(type(item) in SCALARS for item in value):
                return None
            value = tuple((type(item), item) for item in value)
        elif kind not in SCALARS:
            return None
        items.append((keyword, kind, value))
    return draft.name, id(unconstrained), tuple(items)


def all_strings(values: list) -> bool:
    """Whether every item is a str (a loop costs less here than all() over a generator)."""
    for value in values:
        if not isinstance(value, str):
            return False
    return True


@lru_cache(maxsize=1024)
def engine_text(pattern: str) -> str:
    """The engine text of an ECMA-262 pattern, once the engine has compiled it. A pure function
    of the text, kept for the patterns read most recently: documents repeat theirs, and a pattern
    costs more to translate and try than the rest of its schema object (a refusal is not kept)."""
    text = ecma.engine_pattern(pattern)
    t.Validator(Refinement(str, (Marker(pattern=text),)))
    return text


def strings_of(schema: object) -> object:
    """A schema admitting the strings `schema` admits and, where `type` is not read beside
    a reference (drafts 4-7), nothing else: what property names are compared by."""
    if not isinstance(schema, dict):
        return schema
    declared = schema.get("type", "string")
    if declared != "string" and not (isinstance(declared, list) and "string" in declared):
        return False
    return {**schema, "type": "string"}


def is_number(value: object) -> bool:
    return isinstance(value, (int, float)) and not isinstance(value, bool)


class Compiler:
    def __init__(self, resources: Resources, assert_formats: bool, scope: list | None = None,
                 unconstrained=JSON_VALUE):
        self.resources = resources
        self.assert_formats = assert_formats
        # What a place no keyword constrains admits: JSON_VALUE, or `anything` when the caller bounds
        # the whole term by JSON_VALUE instead (see from_json_schema).
        self.unconstrained = unconstrained
        self.scope: list = scope or []  # the dynamic scope: base URIs of the resources entered, outermost first
        self.active: dict = {}  # definitions being built: key -> placeholder, or None before recursion is known
        self.recursive: set = set()  # definitions known to reach themselves
        self.done: dict = {}  # finished definitions that use no outer placeholder
        self.uses: list = []  # keys whose placeholder was taken, in order
        self.depth = 0  # subschemas being read, one inside the other
        self.patterns: dict = {}  # ECMA-262 pattern text -> its marker, translated and tried once per build
        self.leaves: dict = {}  # leaf_key -> the node of every leaf schema object with that content
        self.resolved: dict = {}  # (reference, base URI) -> where a "$ref" found there points

    # -- schema objects -------------------------------------------------------

    def node(self, here: Location):
        if self.depth >= MAX_NESTING:
            raise ValueError(f"schema at #{here.pointer}: subschemas nest deeper than {MAX_NESTING} levels")
        self.depth += 1
        entered = not self.scope or self.scope[-1] != here.base  # as `entering`, without a context manager's cost
        if entered:
            self.scope.append(here.base)
        try:
            return self.schema_node(here)
        finally:
            if entered:
                self.scope.pop()
            self.depth -= 1

    @contextmanager
    def entering(self, here: Location):
        """`here` on the dynamic scope while it is read (a resource enters once per visit)."""
        entered = not self.scope or self.scope[-1] != here.base
        if entered:
            self.scope.append(here.base)
        try:
            yield
        finally:
            if entered:
                self.scope.pop()

    def schema_node(self, here: Location):
        schema = here.schema
        if schema is True:
            return self.unconstrained
        if schema is False:
            return t.nothing
        if not isinstance(schema, dict):
            raise ValueError(f"schema at #{here.pointer}: a schema is an object or a boolean, not {schema!r}")
        keywords = here.draft.keywords
        if COMBINING_KEYWORDS.isdisjoint(schema):
            return self.leaf(here, schema, keywords)  # what the general case below comes to
        if "$ref" in schema and (here.draft.ref_hides_siblings or len(schema) == 1):
            return self.reference(here)  # alone, a reference is what it names
        parts = [self.typed(here, schema, keywords)]  # each part admits JSON values only
        if "const" in schema and "const" in keywords:
            parts.append(literals([schema["const"]]))
        if "enum" in schema:
            values = schema["enum"]
            if not isinstance(values, list):
                raise fail(here, "enum", "must be an array")
            parts.append(literals(values))
        if "$ref" in schema:
            parts.append(self.reference(here))
        if "$dynamicRef" in schema and "$dynamicRef" in keywords:
            parts.append(self.reference(here, "$dynamicRef"))
        if "$recursiveRef" in schema and "$recursiveRef" in keywords:
            parts.append(self.reference(here, "$recursiveRef"))
        parts.extend(self.applicators(here, schema, keywords))
        parts = [part for part in parts if part is not self.unconstrained]
        # What `not` and the unevaluated keywords add reaches past JSON values: met with the parts above,
        # or, when there are none, with the JSON kinds.
        beyond = []
        if "not" in schema:
            beyond.append(t.complement(self.loosely(here, "not", schema["not"])))
        if not schema.keys().isdisjoint(UNEVALUATED_KEYWORDS) and any(
                schema.get(k, True) is not True and k in keywords for k in UNEVALUATED_KEYWORDS if k in schema):
            beyond.append(unevaluated(self, here))
        if not parts and not beyond:
            return self.unconstrained
        if parts or self.unconstrained is ANY:
            return meet(parts + beyond)
        return json_kinds_within(meet(beyond))

    def leaf(self, here: Location, schema: dict, keywords: frozenset):
        """The type split of a schema object without applicators or references, built once per build
        for all the objects of equal content (`{"type": "string"}` recurs throughout a document)."""
        key = leaf_key(schema, here.draft, self.unconstrained)
        if key is None or self.depth >= MAX_NESTING:  # at the limit, a boolean subschema inside is refused
            return self.typed(here, schema, keywords)
        built = self.leaves.get(key)
        if built is None:
            built = self.leaves[key] = self.typed(here, schema, keywords)
        return built

    def sub(self, here: Location, keyword: str, value: object, *path: object) -> Location:
        pointer = f"{here.pointer}/{keyword}"  # a keyword that holds subschemas needs no escaping
        for step in path:
            pointer += "/" + pointer_segment(str(step))
        return self.resources.place(value, pointer) or Location(value, here.base, pointer, here.draft)

    def subschema(self, here: Location, keyword: str, value: object, *path: object):
        if (value is True or value is False) and self.depth < MAX_NESTING:
            return self.unconstrained if value else t.nothing  # what `node` gives, without a place to read
        if not isinstance(value, (dict, bool)):
            raise fail(here, keyword, "must hold a schema (an object or a boolean)", path=path)
        return self.node(self.sub(here, keyword, value, *path))

    def loosely(self, here: Location, keyword: str, value: object):
        """The subschema as a complement needs it: its node admits the same JSON values, and
        anything where no keyword constrains it. Met with JSON-bounded parts, its complement is
        exact, and the relation methods see plain `list`/`dict` kinds under it."""
        strict, self.unconstrained = self.unconstrained, ANY
        try:
            return self.subschema(here, keyword, value)
        finally:
            self.unconstrained = strict

    def schema_list(self, here: Location, keyword: str) -> list:
        values = here.schema[keyword]
        if not isinstance(values, list) or not values:
            raise fail(here, keyword, "must be a non-empty array of schemas")
        return [self.subschema(here, keyword, value, i) for i, value in enumerate(values)]

    def applicators(self, here: Location, schema: dict, keywords: frozenset) -> list:
        parts = []
        if "allOf" in schema:
            parts.extend(self.schema_list(here, "allOf"))
        if "anyOf" in schema:
            parts.append(join(self.schema_list(here, "anyOf")))
        if "oneOf" in schema:
            members = self.schema_list(here, "oneOf")
            others = [t.complement(member) for member in members]
            parts.append(join([meet([m, *others[:i], *others[i + 1:]]) for i, m in enumerate(members)]))
        if "if" in schema and "if" in keywords:
            condition = self.subschema(here, "if", schema["if"])
            then = self.subschema(here, "then", schema["then"]) if "then" in schema else ANY
            if "else" in schema:
                otherwise = meet([t.complement(condition), self.subschema(here, "else", schema["else"])])
            elif self.unconstrained is ANY:
                otherwise = t.complement(condition)
            else:
                otherwise = json_kinds_within(t.complement(condition))
            parts.append(join([meet([condition, then]), otherwise]))
        return parts

    # -- references -----------------------------------------------------------

    def target(self, here: Location, keyword: str) -> Location:
        """Where a reference keyword of `here` points."""
        reference = here.schema[keyword]
        if not isinstance(reference, str):
            raise fail(here, keyword, "must be a string")
        if keyword == "$ref":
            known = self.resolved.get((reference, here.base))
            if known is not None:
                return known
        target = self.resources.resolve(reference, here.base, here.draft)
        if target is None and self.resources.knows(reference, here.base):
            raise fail(here, keyword, f"{reference!r} names nothing in its document")
        if target is None:
            raise refused(here, keyword, f"{reference!r} names a document that was not given; "
                                         "pass it in registry={uri: schema}")
        if keyword != "$ref" and not self.resources.statically_bound(keyword, reference, target):
            target = self.dynamic_target(reference, target, keyword)
        elif keyword == "$ref":
            self.resolved[reference, here.base] = target
        return target

    def dynamic_target(self, reference: str, initial: Location, keyword: str) -> Location:
        """The outermost resource on the dynamic scope that declares the anchor the
        reference names (the initial target declares it too, so one is found)."""
        if keyword == "$dynamicRef":
            name = reference.partition("#")[2]
            for base in self.scope:
                if base in self.resources.dynamic_anchors.get(name, ()):
                    return self.resources.anchors[f"{base}#{name}"]
            return initial
        for base in self.scope:
            if base in self.resources.recursive_anchors:
                return self.resources.resources[base]
        return initial

    def binding(self, base: str) -> tuple:
        """What the dynamic references inside resource `base` would resolve to from here:
        for each dynamic anchor, the outermost resource declaring it once `base` is entered."""
        resources = self.resources
        if not resources.dynamic_anchors and not resources.recursive_anchors:
            return ()
        scope = self.scope if self.scope and self.scope[-1] == base else [*self.scope, base]
        bound = [next((b for b in scope if b in bases), None)
                 for _, bases in sorted(resources.dynamic_anchors.items())]
        bound.append(next((b for b in scope if b in resources.recursive_anchors), None))
        return tuple(bound)

    def reference(self, here: Location, keyword: str = "$ref"):
        target = self.target(here, keyword)
        key = (id(target.schema), target.pointer, target.base, self.binding(target.base), self.unconstrained)
        if key in self.done:
            return self.done[key]
        if key in self.active:
            placeholder = self.active[key]
            if placeholder is None:
                self.recursive.add(key)
                raise Restart(key)
            self.uses.append(key)
            return placeholder
        start = len(self.uses)
        try:
            try:
                built = self.definition(key, target)
            except Restart as restart:
                if restart.key != key:
                    raise
                del self.uses[start:]
                built = self.definition(key, target)
        except ValueError as error:
            if str(error).startswith(TOO_LARGE):
                raise too_large(f"{keyword} at #{here.pointer}/{keyword}", error) from None
            if "not contractive" not in str(error):
                raise
            raise fail(here, keyword, "the reference recurses without descending into the document "
                                     "(through no property or item), so it does not define a schema") from None
        if len(self.uses) == start or all(used == key for used in self.uses[start:]):
            self.done[key] = built
        return built

    def definition(self, key, target: Location):
        if key not in self.recursive:
            self.active[key] = None
            try:
                return t.Validator(self.node(target))
            finally:
                del self.active[key]

        def body(placeholder):
            self.active[key] = placeholder
            try:
                return self.node(target)
            finally:
                del self.active[key]

        return t.recursive(body)

    def validator_of(self, here: Location, keyword: str, value: object, *path: object) -> checks.SubValidator:
        """A subschema's own validator, for a check that runs it on parts of a value."""
        start = len(self.uses)
        spec = self.subschema(here, keyword, value, *path)
        if len(self.uses) == start:
            return checks.SubValidator(None, t.Validator(spec))
        location = self.sub(here, keyword, value, *path)
        resources, assert_formats, scope, unconstrained = (self.resources, self.assert_formats, list(self.scope),
                                                           self.unconstrained)
        return checks.SubValidator(lambda: t.Validator(Compiler(resources, assert_formats, scope,
                                                                unconstrained).node(location)))

    def shared_check(self, here: Location, keyword: str, text: object, build):
        """`build()`'s check for `keyword` of `here`, one object for every reading of the same text there."""
        return shared([keyword, here.pointer, self.assert_formats, self.unconstrained is ANY], text, here.draft.name,
                      build)

    # -- the type split -------------------------------------------------------

    def typed(self, here: Location, schema: dict, keywords: frozenset):
        """The union of the JSON types the schema admits, each narrowed by its keywords;
        `unconstrained` when neither `type` nor a keyword of one type says anything."""
        declared = schema.get("type")
        if declared is None:
            if TYPED_KEYWORDS.isdisjoint(schema):
                return self.unconstrained
            allowed = JSON_TYPES
        elif type(declared) is str and declared in JSON_TYPES:
            return self.one_type(here, schema, keywords, declared)
        else:
            names = declared if isinstance(declared, list) else [declared]
            if not names and isinstance(declared, list) or any(n not in JSON_TYPES for n in names):
                raise fail(here, "type", f"{declared!r} is not a JSON type or an array of them")
            allowed = set(names)
        parts = []
        if "null" in allowed:
            parts.append(None)
        if "boolean" in allowed:
            parts.append(bool)
        if "number" in allowed or "integer" in allowed:
            parts.append(self.number(here, schema, integral="number" not in allowed, beside_bool="boolean" in allowed))
        if "string" in allowed:
            parts.append(self.string(here, schema, keywords))
        if "array" in allowed:
            parts.append(self.array(here, schema, keywords))
        if "object" in allowed:
            parts.append(self.object(here, schema, keywords))
        return join(parts) if parts else t.nothing

    def one_type(self, here: Location, schema: dict, keywords: frozenset, name: str):
        """The values of one JSON type the keywords admit: the union above for a single type."""
        if name == "string":
            return self.string(here, schema, keywords)
        if name == "object":
            return self.object(here, schema, keywords)
        if name == "integer" or name == "number":
            return self.number(here, schema, name == "integer")
        if name == "array":
            return self.array(here, schema, keywords)
        return None if name == "null" else bool

    def number(self, here: Location, schema: dict, integral: bool, beside_bool: bool = False):
        """The numbers the keywords admit. Beside `bool` in a union the booleans the kinds hold
        need not be taken out: the union holds them anyway."""
        constraints = [] if schema.keys().isdisjoint(NUMBER_KEYWORDS) else self.numeric(here, schema)
        if not constraints and not beside_bool:
            return PLAIN_NUMBERS[integral, self.unconstrained is ANY]
        # One refinement over both kinds checks the bounds once, whichever kind the value has.
        if self.unconstrained is ANY or excludes_nonfinite(constraints):
            kinds = LOOSE_INTEGRAL if integral else LOOSE_NUMBERS
        else:
            kinds = INTEGRAL if integral else NUMBERS
        numbers = refine(kinds, constraints)
        return numbers if beside_bool else t.intersection(NOT_BOOL, numbers)

    def numeric(self, here: Location, schema: dict) -> list:
        """The constraints of the numeric keywords."""
        constraints = []
        for keyword in NUMBER_KEYWORDS:
            if keyword in schema and not is_number(schema[keyword]):
                if here.draft.boolean_exclusive and keyword.startswith("exclusive") and isinstance(schema[keyword], bool):
                    continue
                raise fail(here, keyword, "must be a number")
        exclusive = here.draft.boolean_exclusive
        if "minimum" in schema:
            strict = exclusive and schema.get("exclusiveMinimum") is True
            constraints.append(Marker(gt=schema["minimum"]) if strict else Marker(ge=schema["minimum"]))
        if "maximum" in schema:
            strict = exclusive and schema.get("exclusiveMaximum") is True
            constraints.append(Marker(lt=schema["maximum"]) if strict else Marker(le=schema["maximum"]))
        if not exclusive and "exclusiveMinimum" in schema:
            constraints.append(Marker(gt=schema["exclusiveMinimum"]))
        if not exclusive and "exclusiveMaximum" in schema:
            constraints.append(Marker(lt=schema["exclusiveMaximum"]))
        if "multipleOf" in schema:
            divisor = schema["multipleOf"]
            if divisor <= 0:
                raise fail(here, "multipleOf", "must be greater than 0")
            if isinstance(divisor, float) and divisor.is_integer():
                divisor = int(divisor)
            constraints.append(Marker(multiple_of=divisor) if isinstance(divisor, int) else
                               self.shared_check(here, "multipleOf", divisor, lambda: checks.MultipleOf(divisor)))
        return constraints

    def length(self, here: Location, schema: dict, keyword: str):
        value = schema[keyword]
        if not isinstance(value, int) or isinstance(value, bool):
            if isinstance(value, float) and value.is_integer() and value >= 0:
                return int(value)
            raise fail(here, keyword, "must be a non-negative integer")
        if value < 0:
            raise fail(here, keyword, "must be a non-negative integer")
        return value

    def lengths(self, here: Location, schema: dict, least: str, most: str) -> list:
        constraints = []
        if least in schema:
            constraints.append(Marker(min_length=self.length(here, schema, least)))
        if most in schema:
            constraints.append(Marker(max_length=self.length(here, schema, most)))
        return constraints

    def string(self, here: Location, schema: dict, keywords: frozenset):
        constraints = self.lengths(here, schema, "minLength", "maxLength")
        if "pattern" in schema:
            constraints.append(self.pattern(here, "pattern", schema["pattern"]))
        if self.assert_formats and "format" in schema:
            check = formats.check(schema["format"])
            if check is not None:
                constraints.append(check)
        return refine(str, constraints)

    def pattern(self, here: Location, keyword: str, pattern: object, *path: object) -> Marker:
        if not isinstance(pattern, str):
            raise fail(here, keyword, "must be a string")
        known = self.patterns.get(pattern)
        if known is not None:
            return known
        try:
            marker = Marker(pattern=engine_text(pattern))
        except ecma.Refused as refusal:
            raise refused(here, keyword, f"the pattern {pattern!r} uses {refusal}, which this engine does not match",
                          path)
        except SyntaxError as error:
            raise fail(here, keyword, f"the pattern {pattern!r} is not an ECMA-262 regular expression: {error}",
                       path=path)
        except ValueError as error:
            raise refused(here, keyword, f"the pattern {pattern!r} is beyond this engine: {error}", path)
        self.patterns[pattern] = marker
        return marker

    # -- arrays ---------------------------------------------------------------

    def array(self, here: Location, schema: dict, keywords: frozenset):
        prefix, tail = self.positions(here, schema, keywords)
        structure = list_shape(prefix, tail)
        constraints = self.lengths(here, schema, "minItems", "maxItems")
        if schema.get("uniqueItems") is True:
            constraints.append(checks.unique_items)
        elif "uniqueItems" in schema and not isinstance(schema["uniqueItems"], bool):
            raise fail(here, "uniqueItems", "must be a boolean")
        if isinstance(structure, list) or structure is list:
            parts = [refine(structure, constraints)]  # one sequence: its items and its length in one walk
        else:
            parts = [structure, refine(list, constraints)] if constraints else [structure]
        if "contains" in schema and "contains" in keywords:
            parts.append(self.contains(here, schema, keywords))
        return meet(parts)

    def positions(self, here: Location, schema: dict, keywords: frozenset) -> tuple[list, object]:
        """The item schemas by position and the schema of the items after them (CLOSED: no more)."""
        tail_keyword = None
        if here.draft.prefix_items:
            prefix = self.schema_list(here, "prefixItems") if "prefixItems" in schema else []
            tail_keyword = "items" if "items" in schema else None
        else:
            items = schema.get("items", True)
            if isinstance(items, list):
                prefix = [self.subschema(here, "items", value, i) for i, value in enumerate(items)]
                tail_keyword = "additionalItems" if "additionalItems" in schema else None
            else:
                prefix, tail_keyword = [], "items" if "items" in schema else None
        tail = self.subschema(here, tail_keyword, schema[tail_keyword]) if tail_keyword else self.unconstrained
        return prefix, (CLOSED if tail is t.nothing else tail)

    def contains(self, here: Location, schema: dict, keywords: frozenset):
        least = self.length(here, schema, "minContains") if "minContains" in schema and "minContains" in keywords else 1
        most = self.length(here, schema, "maxContains") if "maxContains" in schema and "maxContains" in keywords else None
        if least == 0 and most is None:
            return ANY
        if least == 1 and most is None:
            member = self.subschema(here, "contains", schema["contains"])
            return meet([list, t.complement([t.complement(member)])])
        check = self.shared_check(here, "contains", [schema["contains"], least, most], lambda: checks.Contains(
            self.validator_of(here, "contains", schema["contains"]), least, most))
        return Refinement(list, (check,))

    # -- objects --------------------------------------------------------------

    def object(self, here: Location, schema: dict, keywords: frozenset):
        properties = schema.get("properties", {})
        if not isinstance(properties, dict):
            raise fail(here, "properties", "must be an object of schemas")
        required = schema.get("required", [])
        if not isinstance(required, list) or not all_strings(required):
            raise fail(here, "required", "must be an array of strings")
        required = set(required)
        fields = [(name, self.subschema(here, "properties", value, name), name in required)
                  for name, value in properties.items()]
        rest, checks_ = self.other_properties(here, schema, keywords, properties)
        # A required name no property declares is an other key: its value answers to `rest`.
        undeclared = t.nothing if rest is CLOSED else rest
        undeclared_names = required - properties.keys()
        if undeclared_names:
            fields += [(name, undeclared, True) for name in sorted(undeclared_names)]
        parts = [record(fields, rest)]
        constraints = self.lengths(here, schema, "minProperties", "maxProperties") + checks_
        if "propertyNames" in schema and "propertyNames" in keywords:
            names = schema["propertyNames"]
            if names is False:
                constraints.append(Marker(max_length=0))
            elif names is not True:
                constraints.append(self.shared_check(here, "propertyNames", names, lambda: checks.PropertyNames(
                    self.validator_of(here, "propertyNames", names),
                    self.validator_of(here, "propertyNames", strings_of(names)))))
        parts[0] = refine(parts[0], constraints)  # the counts and checks narrow the record itself
        parts.extend(self.dependencies(here, schema, keywords))
        return meet(parts)

    def other_properties(self, here: Location, schema: dict, keywords: frozenset, properties: dict):
        """The schema of keys no property names, and the checks patterns need."""
        additional = schema.get("additionalProperties", True)
        patterns = schema.get("patternProperties")
        if not patterns:
            if additional is True:
                return self.unconstrained, []
            rest = self.subschema(here, "additionalProperties", additional)
            return (CLOSED if rest is t.nothing else rest), []
        if not isinstance(patterns, dict):
            raise fail(here, "patternProperties", "must be an object of schemas")
        def build():
            matchers = [(t.Validator(Refinement(str, (self.pattern(here, "patternProperties", p, p),))),
                         self.validator_of(here, "patternProperties", value, p)) for p, value in patterns.items()]
            extra = None
            if additional is not True:
                extra = self.validator_of(here, "additionalProperties", additional)
            return checks.PatternProperties(matchers, frozenset(properties), extra, tuple(patterns))

        text = [patterns, sorted(properties), additional]
        return self.unconstrained, [self.shared_check(here, "patternProperties", text, build)]

    def dependencies(self, here: Location, schema: dict, keywords: frozenset) -> list:
        parts = []
        if schema.keys().isdisjoint(DEPENDENCY_KEYWORDS):
            return parts
        entries = []
        for keyword in DEPENDENCY_KEYWORDS:
            if keyword in schema and keyword in keywords:
                if not isinstance(schema[keyword], dict):
                    raise fail(here, keyword, "must be an object")
                entries.extend((keyword, name, value) for name, value in schema[keyword].items())
        for keyword, name, value in entries:
            if isinstance(value, list) and keyword != "dependentSchemas":
                if not all_strings(value):
                    raise fail(here, keyword, f"the dependency of {name!r} must be an array of strings")
                if value:
                    parts.append(t.union(absent(name), record([(v, ANY, True) for v in value], ANY)))
            elif keyword != "dependentRequired":
                dependent = self.subschema(here, keyword, value, name)
                if dependent is not self.unconstrained:
                    parts.append(t.union(absent(name), dependent))
            else:
                raise fail(here, keyword, f"the dependency of {name!r} must be an array of strings")
        return parts


# What the error a validator too large to build says first, and then its size.
TOO_LARGE = "schema is too large: this validator "


def too_large(where: str, error: ValueError) -> ValueError:
    """The error for a schema whose references, each built in place, expand past the size a validator may have."""
    size = str(error).removeprefix(TOO_LARGE).split(". ")[0]
    return ValueError(f"{where}: each $ref is built in place, and the definitions reached from here refer to one "
                      f"another so many times over that the schema they expand to {size}")


def validator_at(resources: Resources, assert_formats: bool, location: Location, scope: list | None = None):
    """The validator of the schema at `location`, read with `scope` as the dynamic scope around it."""
    try:
        try:
            return t.Validator(Compiler(resources, assert_formats, list(scope or [])).node(location))
        except ValueError as error:
            if "too many recursive definitions" not in str(error):
                raise
        # Each place that holds JSON_VALUE brings a copy of its definition along, and a large schema
        # has more such places than a validator may hold definitions. Then the places admit anything
        # and one JSON_VALUE bounds the whole term: the same set, checked with a second walk.
        return t.intersection(JSON_VALUE, Compiler(resources, assert_formats, list(scope or []),
                                                   unconstrained=t.anything).node(location))
    except ValueError as error:
        if not str(error).startswith(TOO_LARGE):
            raise
        raise too_large(f"schema at #{location.pointer}", error) from None
