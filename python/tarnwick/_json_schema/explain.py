"""Errors in the terms of the JSON Schema document a validator was read from.

The walk explains a non-member against the algebra's terms, where a schema
without ``type`` is a union over the JSON types and a keyword is one
constraint among others, so its errors would read "one of: None, bool, ...".
A validator built by ``from_json_schema`` words its errors with this explainer
instead. Called only once a check has failed, it walks the schema document
along the value: at each schema object the value fails, it asks which
keywords fail, each decided by the validator of that keyword alone (built by
the same compiler, so the decision is the validator's own), and it descends
through the applicators (``properties``, ``items``, ``allOf``, ``$ref``,
``then``, ...) to the parts that fail. Every item it reports is a keyword
that fails on a value, so a subschema that accepts its value is never
blamed; keywords that need others to be judged (``additionalProperties``
beside ``properties``, ``minContains`` beside ``contains``) are judged with
them.

Besides the keys every error item has (``code``, ``path``, ``message``,
``expected``, ``value``), an item carries ``pointer``, the RFC 6901 pointer
of the value it is about, and, when a keyword failed, ``keyword`` and
``schema_pointer``, the pointer of that keyword in the schema document (of the
schema itself for a root schema that is ``false``; for a
keyword reached through ``$ref``, where the reference leads; in a document
given in ``registry``, prefixed by its URI and "#"). ``expected`` names the
keyword, then its value in JSON where it is an assertion (``minLength 3``), then
what it asks in parentheses (``minLength 3 (length >= 3)``); the keywords
that hold subschemas say only what they ask (``anyOf (at least one of 2
schemas; none matches)``), and a false subschema is named by its place
(``properties/a false (no value)``). ``required`` and the other keywords that
ask for a property report one item per missing name, located where that
property would be (``/b``), as the walk reports a missing key.
"""

from __future__ import annotations

import json

import tarnwick._tarnwick as t
from tarnwick._json_schema.compiler import Compiler, validator_at
from tarnwick._json_schema.json_values import JSON_VALUE
from tarnwick._json_schema.resources import Location, Resources, join, pointer_segment

MAX_ITEMS = 1000  # as many items as the walk lists
TEXT_LIMIT = 80
TYPE_CODES = {"null": "none_type", "boolean": "bool_type", "integer": "int_type", "number": "float_type",
              "string": "string_type", "array": "list_type", "object": "dict_type"}
# Assertion keywords: code, and what they ask given the keyword's value ("" for nothing to add).
ASSERTIONS = {
    "type": (None, lambda v: ""),
    "enum": ("literal_error", lambda v: ""),
    "const": ("literal_error", lambda v: ""),
    "minimum": ("greater_than_equal", lambda v: f">= {v!r}"),
    "maximum": ("less_than_equal", lambda v: f"<= {v!r}"),
    "exclusiveMinimum": ("greater_than", lambda v: f"> {v!r}"),
    "exclusiveMaximum": ("less_than", lambda v: f"< {v!r}"),
    "multipleOf": ("multiple_of", lambda v: f"a multiple of {v!r}"),
    "minLength": ("too_short", lambda v: f"length >= {v!r}"),
    "maxLength": ("too_long", lambda v: f"length <= {v!r}"),
    "pattern": ("string_pattern_mismatch", lambda v: "a match anywhere in the string"),
    "format": ("predicate_failed", lambda v: ""),
    "minItems": ("too_short", lambda v: f"at least {v!r} items"),
    "maxItems": ("too_long", lambda v: f"at most {v!r} items"),
    "uniqueItems": ("predicate_failed", lambda v: "no two items equal"),
    "minProperties": ("too_short", lambda v: f"at least {v!r} properties"),
    "maxProperties": ("too_long", lambda v: f"at most {v!r} properties"),
}
OBJECT_KEYWORDS = {"properties", "patternProperties", "additionalProperties", "required", "dependentRequired",
                   "dependencies", "dependentSchemas", "propertyNames"}
ARRAY_KEYWORDS = {"items", "prefixItems", "additionalItems", "contains"}
APPLICATORS = {"allOf", "anyOf", "oneOf", "not", "if"}
REFERENCES = {"$ref", "$dynamicRef", "$recursiveRef"}
# Draft 4's boolean exclusiveMinimum/exclusiveMaximum make minimum/maximum strict.
STRICT_BOUNDS = {"minimum": ("exclusiveMinimum", "greater_than", ">"),
                 "maximum": ("exclusiveMaximum", "less_than", "<")}


class Enough(Exception):
    """The first item is all a fail-fast call wants."""


class Findings:
    """The items one explanation has found, in order."""

    __slots__ = ("items", "fail_fast")

    def __init__(self, fail_fast: bool):
        self.items: list = []
        self.fail_fast = fail_fast

    def add(self, found: dict) -> None:
        self.items.append(found)
        if self.fail_fast:
            raise Enough


def clipped(text: str) -> str:
    return text if len(text) <= TEXT_LIMIT else text[:TEXT_LIMIT] + "..."


def value_text(value: object) -> str:
    try:
        return clipped(repr(value))
    except Exception:
        return "<unrepresentable>"


def json_text(value: object) -> str:
    return clipped(json.dumps(value, ensure_ascii=False))


def instance_pointer(path: tuple) -> str:
    return "".join("/" + pointer_segment(str(step)) for step in path)


def item(code: str, path: tuple, expected: str, value: str, keyword: str | None = None,
         schema_pointer: str | None = None) -> dict:
    pointer = instance_pointer(path)
    where = f"at {pointer}: " if path else ""
    found = {"code": code, "path": path, "message": f"{where}expected {expected}, got {value} [{code}]",
             "expected": expected, "value": value, "pointer": pointer}
    if keyword is not None:
        found["keyword"] = keyword
    if schema_pointer is not None:
        found["schema_pointer"] = schema_pointer
    return found


def error_of(items: list) -> t.ValidationError:
    """A ValidationError holding these items, its six attributes already in place."""
    if len(items) == 1:
        summary = items[0]["message"]
    else:
        summary = "\n".join([f"{len(items)} validation errors:", *(found["message"] for found in items)])
    error = t.ValidationError(summary)
    first = items[0]
    for name in ("code", "path", "message", "expected", "value"):
        setattr(error, name, first[name])
    error.errors = tuple(items)
    return error


class Place:
    """A schema object the explanation is in: where it is, the dynamic scope around it
    (the resources entered before it) and the document that holds it ("" for the root);
    what the explanation learns of it is kept for the next error (its validator, the
    checks of its assertion keywords, the places of its subschemas)."""

    __slots__ = ("here", "outer", "document", "is_member", "items_validator", "checks", "steps", "members", "children")

    def __init__(self, here: Location, outer: tuple, document: str):
        self.here, self.outer, self.document = here, outer, document
        self.is_member = None
        self.items_validator = None  # of a list of such values, to find an array's failing items
        self.checks = None  # of the assertion keywords
        self.steps = None  # the parts of an explanation this schema object needs
        self.members = None  # the places of an object's members (Explainer.members_of)
        self.children: dict = {}

    def inside(self) -> tuple:
        base = self.here.base
        return self.outer if self.outer and self.outer[-1] == base else (*self.outer, base)

    def own_pointer(self) -> str:
        return f"{self.document}#{self.here.pointer}" if self.document else self.here.pointer

    def keyword_pointer(self, keyword: str, *path: object) -> str:
        below = "".join("/" + pointer_segment(str(step)) for step in (keyword, *path))
        return self.own_pointer() + below


class Explainer:
    """Words the errors of one validator from its schema document: what
    `Validator._explained_by` calls with a value that is not a member."""

    def __init__(self, resources: Resources, root: Location, assert_formats: bool, validator: t.Validator):
        self.resources = resources
        self.assert_formats = assert_formats
        self.compiler = Compiler(resources, assert_formats)
        self.walked = validator  # the root's validator, which explains what no keyword does
        self.validators: dict = {("", id(root.schema), root.pointer, root.base, ()): validator}
        self.root = Place(root, (), "")

    def __call__(self, value: object, fail_fast: bool) -> t.ValidationError:
        if not JSON_VALUE.is_valid(value):
            return self.walk_error(value, fail_fast)  # the keywords judge JSON values; the walk names what is not one
        found = Findings(fail_fast)
        try:
            self.explain_failure(self.root, value, (), found)  # the caller found it no member
        except Enough:
            pass
        except Exception:  # noqa: BLE001 - a non-member still gets a ValidationError: the walk's, worded plainly
            return self.walk_error(value, fail_fast)
        return error_of(found.items[:MAX_ITEMS]) if found.items else self.walk_error(value, fail_fast)

    def walk_error(self, value: object, fail_fast: bool) -> t.ValidationError:
        """The walk's own error for `value`, its items located by pointers."""
        try:
            self.walked.validate(value, fail_fast=fail_fast)
        except t.ValidationError as error:
            items = [item(found["code"], found["path"], found["expected"], found["value"]) for found in error.errors]
            return error_of(items) if items else error
        return t.ValidationError("the value is a member; nothing to explain")

    # -- decisions ------------------------------------------------------------

    def validator(self, place: Place, what: str, schema: object):
        """The validator of `schema` read at `place` (`what` names it among those read there)."""
        here = place.here
        key = (what, id(here.schema), here.pointer, here.base, place.outer)
        found = self.validators.get(key)
        if found is None:
            location = here if schema is here.schema else Location(schema, here.base, here.pointer, here.draft)
            found = self.validators[key] = validator_at(self.resources, self.assert_formats, location,
                                                        list(place.outer))
        return found

    def member_test(self, place: Place):
        """The schema's membership test, built at its first use."""
        is_member = place.is_member
        if is_member is None:
            is_member = place.is_member = self.validator(place, "", place.here.schema).is_valid
        return is_member

    def accepts(self, place: Place, value: object) -> bool:
        return self.member_test(place)(value)

    def holds(self, place: Place, keywords: tuple, value: object) -> bool:
        """Whether the keywords (taken together, as the schema object holds them) admit `value`."""
        schema = place.here.schema
        part = {k: schema[k] for k in keywords if k in schema}
        return self.validator(place, "\0".join(keywords), part).is_valid(value)

    def sub(self, place: Place, keyword: str, value: object, *path: object) -> Place:
        key = (keyword, *path) if path else keyword
        found = place.children.get(key)
        if found is None:
            found = place.children[key] = Place(self.compiler.sub(place.here, keyword, value, *path),
                                                place.inside(), place.document)
        return found

    def matcher(self, place: Place, pattern: str):
        """Whether a name matches a `patternProperties` pattern."""
        here = place.here
        location = Location({"pattern": pattern}, here.base, here.pointer, here.draft)
        return validator_at(self.resources, self.assert_formats, location).is_valid

    # -- the walk along the value ---------------------------------------------

    def explain(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None = None) -> None:
        """Adds the failures of `value` (at `path`) against the schema at `place`; `via` is the
        keyword (and its member) that applied this schema, which names a false one."""
        if not self.accepts(place, value):
            self.explain_failure(place, value, path, found, via)

    def explain_failure(self, place: Place, value: object, path: tuple, found: Findings,
                        via: tuple | None = None) -> None:
        """The same for a value the schema at `place` rejects."""
        before = len(found.items)
        steps = place.steps
        if steps is None:
            steps = place.steps = self.steps_of(place)
        for step in steps:
            step(place, value, path, found, via)
        if len(found.items) == before and not self.unevaluated(place, value, path, found):
            found.add(item("validation_error", path, "a member of the schema", value_text(value)))

    def steps_of(self, place: Place) -> list:
        """The parts of the explanation a schema object needs, by the keywords it holds."""
        schema = place.here.schema
        if schema is False:
            return [self.false_schema]
        if not isinstance(schema, dict):
            return []
        if place.here.draft.ref_hides_siblings and "$ref" in schema:
            return [self.references]
        present = schema.keys() & place.here.draft.keywords
        steps = [self.assertions] if present & ASSERTIONS.keys() else []
        if present & OBJECT_KEYWORDS:
            steps.append(self.objects)
        if present & ARRAY_KEYWORDS:
            steps.append(self.arrays)
        if present & APPLICATORS:
            steps.append(self.applicators)
        if present & REFERENCES:
            steps.append(self.references)
        return steps

    def false_schema(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None) -> None:
        name = "/".join(pointer_segment(str(step)) for step in via) if via else None
        code = "extra_forbidden" if via and via[0] in ("additionalProperties", "unevaluatedProperties") else "no_match"
        shown = value_text(path[-1]) if code == "extra_forbidden" else value_text(value)
        what = "no property beyond those named" if code == "extra_forbidden" else "no value"
        found.add(item(code, path, f"{name} false ({what})" if name else f"false ({what})", shown,
                       keyword=via[0] if via else None, schema_pointer=place.own_pointer()))

    def assertions(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None) -> None:
        checks = place.checks
        if checks is None:
            checks = place.checks = self.assertion_checks(place, place.here.schema)
        for is_member, code, expected, keyword, pointer in checks:
            if not is_member(value):
                found.add(item(code, path, expected, value_text(value), keyword=keyword, schema_pointer=pointer))

    def assertion_checks(self, place: Place, schema: dict) -> list:
        """(membership test, code, expected, keyword, schema pointer) of each assertion keyword."""
        keywords = place.here.draft.keywords
        strict = place.here.draft.boolean_exclusive
        checks = []
        for keyword, (code, asks) in ASSERTIONS.items():
            if keyword not in schema or keyword not in keywords:
                continue
            if keyword == "format" and not self.assert_formats:
                continue
            if strict and keyword in ("exclusiveMinimum", "exclusiveMaximum"):
                continue  # a modifier of minimum/maximum in draft 4
            together, gloss = (keyword,), asks(schema[keyword])
            if strict and keyword in STRICT_BOUNDS:
                modifier, strict_code, sign = STRICT_BOUNDS[keyword]
                together = (keyword, modifier)
                if schema.get(modifier) is True:
                    code, gloss = strict_code, f"{sign} {schema[keyword]!r}"
            if keyword == "type":
                declared = schema["type"]
                code = TYPE_CODES.get(declared, "union_error") if isinstance(declared, str) else "union_error"
            expected = f"{keyword} {json_text(schema[keyword])}" + (f" ({gloss})" if gloss else "")
            part = {k: schema[k] for k in together if k in schema}
            checks.append((self.validator(place, "\0".join(together), part).is_valid, code, expected, keyword,
                           place.keyword_pointer(keyword)))
        return checks

    def objects(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None) -> None:
        if not isinstance(value, dict):
            return
        schema = place.here.schema
        keywords = place.here.draft.keywords
        properties, patterns, additional = place.members or self.members_of(place, schema)
        for key, member in value.items():
            child = properties.get(key)
            if child is not None and not child.is_member(member):  # tested here first: most members pass
                self.explain(child, member, (*path, key), found, ("properties", key))
            matched = child is not None
            for matches, pattern, child in patterns:
                if matches(key):
                    matched = True
                    self.explain(child, member, (*path, key), found, ("patternProperties", pattern))
            if not matched and additional is not None:
                self.explain(additional, member, (*path, key), found, ("additionalProperties",))
        required = schema.get("required") if "required" in keywords else None
        if isinstance(required, list):
            for name in required:
                if name not in value:
                    found.add(item("missing_key", (*path, name),
                                   f"required {json_text(required)} ({json_text(name)} present)", "missing",
                                   keyword="required", schema_pointer=place.keyword_pointer("required")))
        for keyword in ("dependentRequired", "dependencies"):
            entries = schema.get(keyword) if keyword in keywords else None
            if not isinstance(entries, dict):
                continue
            for name, needed in entries.items():
                if name not in value:
                    continue
                if isinstance(needed, list):
                    for other in needed:
                        if other not in value:
                            found.add(item("missing_key", (*path, other),
                                           f"{keyword} {json_text({name: needed})} ({json_text(other)} present, as "
                                           f"{json_text(name)} is)", "missing", keyword=keyword,
                                           schema_pointer=place.keyword_pointer(keyword, name)))
                else:
                    self.explain(self.sub(place, keyword, needed, name), value, path, found, (keyword, name))
        if "dependentSchemas" in keywords and isinstance(schema.get("dependentSchemas"), dict):
            for name, dependent in schema["dependentSchemas"].items():
                if name in value:
                    self.explain(self.sub(place, "dependentSchemas", dependent, name), value, path, found,
                                 ("dependentSchemas", name))
        names = schema.get("propertyNames", True) if "propertyNames" in keywords else True
        if names is not True:
            if names is False and value:
                found.add(item("too_long", path, "propertyNames false (no property)", value_text(value),
                               keyword="propertyNames", schema_pointer=place.keyword_pointer("propertyNames")))
            elif names is not False:
                for key in value:
                    self.explain(self.sub(place, "propertyNames", names), key, path, found)

    def members_of(self, place: Place, schema: dict) -> tuple:
        """The places the members of an object answer to: by name (`properties`, each with its
        membership test ready), by pattern (`patternProperties`) and the rest (`additionalProperties`,
        None when it admits anything)."""
        properties = schema.get("properties") if isinstance(schema.get("properties"), dict) else {}
        named = {}
        for name, subschema in properties.items():
            child = named[name] = self.sub(place, "properties", subschema, name)
            self.accepts(child, None)
        patterns = schema.get("patternProperties") if isinstance(schema.get("patternProperties"), dict) else {}
        matched = [(self.matcher(place, pattern), pattern, self.sub(place, "patternProperties", subschema, pattern))
                   for pattern, subschema in patterns.items()]
        additional = schema.get("additionalProperties", True)
        rest = None if additional is True else self.sub(place, "additionalProperties", additional)
        place.members = (named, matched, rest)
        return place.members

    def arrays(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None) -> None:
        if not isinstance(value, list):
            return
        schema = place.here.schema
        keywords = place.here.draft.keywords
        for index, keyword, subschema, steps in self.failing_positions(place, schema, value):
            self.explain(self.sub(place, keyword, subschema, *steps), value[index], (*path, index), found,
                         (keyword, *steps))
        if "contains" in schema and "contains" in keywords:
            together = ("contains", "minContains", "maxContains")
            if not self.holds(place, together, value):
                contains = self.sub(place, "contains", schema["contains"])
                count = sum(1 for member in value if self.accepts(contains, member))
                least = schema.get("minContains", 1) if "minContains" in keywords else 1
                if count < least:
                    keyword = "minContains" if "minContains" in schema and "minContains" in keywords else "contains"
                    shown = f"minContains {json_text(least)} " if keyword == "minContains" else "contains "
                    expected = f"{shown}(at least {least} item{'s' * (least != 1)} matching contains; {count} do)"
                elif "maxContains" in schema and "maxContains" in keywords:
                    keyword = "maxContains"
                    most = schema["maxContains"]
                    expected = f"maxContains {json_text(most)} (at most {most} items matching contains; {count} do)"
                else:
                    return
                found.add(item("predicate_failed", path, expected, value_text(value), keyword=keyword,
                               schema_pointer=place.keyword_pointer(keyword)))

    def failing_positions(self, place: Place, schema: dict, value: list):
        """(index, keyword, subschema, steps below the keyword) for each item the keyword that
        applies to it rejects. Most items pass: those under one schema are tested in one loop
        before any is explained."""
        keywords = place.here.draft.keywords
        if place.here.draft.prefix_items:
            prefix = schema.get("prefixItems", []) if "prefixItems" in schema else []
            prefix_keyword, tail_keyword = "prefixItems", "items" if "items" in schema else None
        else:
            items = schema.get("items", True)
            if isinstance(items, list):
                prefix, prefix_keyword = items, "items"
                has_additional = "additionalItems" in schema and "additionalItems" in keywords
                tail_keyword = "additionalItems" if has_additional else None
            else:
                prefix, prefix_keyword, tail_keyword = [], "items", "items" if "items" in schema else None
        for index, member in enumerate(value[:len(prefix)]):
            if not self.accepts(self.sub(place, prefix_keyword, prefix[index], index), member):
                yield index, prefix_keyword, prefix[index], (index,)
        if tail_keyword is None or len(value) <= len(prefix):
            return
        for index in self.failing_indices(self.sub(place, tail_keyword, schema[tail_keyword]), value, len(prefix)):
            yield index, tail_keyword, schema[tail_keyword], ()

    def failing_indices(self, place: Place, value: list, start: int) -> list:
        """The indices, from `start` on, of the items the schema at `place` rejects. One walk
        over them all finds them, each failing item's errors listed under its index, unless
        the walk lists as many errors as it may; then each item is tested in turn."""
        items = value[start:]
        if place.items_validator is None:
            place.items_validator = t.Validator(list[self.validator(place, "", place.here.schema)])
        try:
            place.items_validator.validate(items)
        except t.ValidationError as error:
            paths = [found["path"] for found in error.errors]
            if len(paths) < MAX_ITEMS and all(path and type(path[0]) is int for path in paths):
                return sorted({start + path[0] for path in paths})
        else:
            return []
        is_member = self.member_test(place)
        return [index for index, member in enumerate(items, start) if not is_member(member)]

    def applicators(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None) -> None:
        schema = place.here.schema
        keywords = place.here.draft.keywords
        if isinstance(schema.get("allOf"), list):
            for index, member in enumerate(schema["allOf"]):
                self.explain(self.sub(place, "allOf", member, index), value, path, found, ("allOf", index))
        for keyword in ("anyOf", "oneOf"):
            members = schema.get(keyword)
            if not isinstance(members, list) or self.holds(place, (keyword,), value):
                continue
            count = sum(1 for index, member in enumerate(members)
                        if self.accepts(self.sub(place, keyword, member, index), value))
            many = len(members)
            wanted = "at least one" if keyword == "anyOf" else "exactly one"
            matching = "none matches" if count == 0 else f"{count} match"
            expected = f"{keyword} ({wanted} of {many} schema{'s' * (many != 1)}; {matching})"
            found.add(item("union_error", path, expected, value_text(value), keyword=keyword,
                           schema_pointer=place.keyword_pointer(keyword)))
        if "not" in schema and not self.holds(place, ("not",), value):
            found.add(item("unexpected_match", path, "not (no match with its schema)", value_text(value),
                           keyword="not", schema_pointer=place.keyword_pointer("not")))
        if "if" in schema and "if" in keywords:
            chosen = "then" if self.accepts(self.sub(place, "if", schema["if"]), value) else "else"
            if chosen in schema:
                self.explain(self.sub(place, chosen, schema[chosen]), value, path, found, (chosen,))

    def references(self, place: Place, value: object, path: tuple, found: Findings, via: tuple | None) -> None:
        schema = place.here.schema
        for keyword in ("$ref", "$dynamicRef", "$recursiveRef"):
            if keyword in schema and (keyword == "$ref" or keyword in place.here.draft.keywords):
                self.explain(self.target(place, keyword), value, path, found, (keyword,))

    def target(self, place: Place, keyword: str) -> Place:
        """The place a reference keyword leads to (the dynamic ones resolved in the scope around `place`)."""
        target = place.children.get("#" + keyword)  # apart from the subschemas of the same keyword
        if target is None:
            here = place.here
            location = Compiler(self.resources, self.assert_formats, list(place.inside())).target(here, keyword)
            document = join(here.base, here.schema[keyword]).partition("#")[0]
            if document not in self.resources.registry:
                document = place.document
            target = place.children["#" + keyword] = Place(location, place.inside(), document)
        return target

    def unevaluated(self, place: Place, value: object, path: tuple, found: Findings) -> bool:
        """Whether an unevaluated keyword explains what no other keyword of the place did (then reported
        at the value, whose keys or items it refuses as a whole)."""
        schema = place.here.schema
        if not isinstance(schema, dict):
            return False
        for keyword, kind in (("unevaluatedProperties", dict), ("unevaluatedItems", list)):
            if keyword in schema and keyword in place.here.draft.keywords and isinstance(value, kind):
                what = "properties" if kind is dict else "items"
                rule = schema[keyword]
                expected = (f"{keyword} false (no {what} beyond those evaluated)" if rule is False else
                            f"{keyword} ({what} beyond those evaluated match its schema)")
                found.add(item("extra_forbidden" if kind is dict else "no_match", path, expected, value_text(value),
                               keyword=keyword, schema_pointer=place.keyword_pointer(keyword)))
                return True
        return False
