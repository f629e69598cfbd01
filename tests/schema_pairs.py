"""A corpus of JSON Schema pairs (draft 2020-12) with the true answer to "is every
document A accepts also accepted by B?": every keyword family, API-shaped
schemas and their typical changes. Each pair that is not a subset carries a
document that shows it (valid under A, invalid under B), so the corpus checks
itself against a JSON Schema validator. Used by tests/test_compat_corpus.py
and by bench/compat_peers.py."""

from dataclasses import dataclass
from typing import Any


@dataclass(frozen=True)
class Pair:
    name: str
    a: Any
    b: Any
    subset: bool
    shows: Any = None  # for a pair that is not a subset: a document A accepts and B rejects


_ABSENT = object()


def sub(name, a, b):
    return Pair(name, a, b, True)


def not_sub(name, a, b, shows):
    return Pair(name, a, b, False, shows)


INT = {"type": "integer"}
NUM = {"type": "number"}
STR = {"type": "string"}
BOOL = {"type": "boolean"}
NULL = {"type": "null"}


def obj(properties, required=(), **more):
    return {"type": "object", "properties": properties, "required": list(required), **more}


def arr(items, **more):
    return {"type": "array", "items": items, **more}


USER = obj({"id": INT, "name": STR, "email": {"type": "string", "format": "email"}}, ["id", "name"])
ADDRESS = obj({"street": STR, "city": STR, "zip": {"type": "string", "pattern": "^[0-9]{5}$"}}, ["street", "city"])
ORDER = obj(
    {
        "id": {"type": "string", "pattern": "^ord_[a-z0-9]+$"},
        "status": {"enum": ["pending", "paid", "shipped", "cancelled"]},
        "amount": {"type": "number", "minimum": 0},
        "currency": {"enum": ["EUR", "USD"]},
        "items": arr(obj({"sku": STR, "qty": {"type": "integer", "minimum": 1}}, ["sku", "qty"]), minItems=1),
        "shipping": ADDRESS,
    },
    ["id", "status", "amount", "items"],
)


def changed(schema, **overrides):
    """A copy of an object schema with properties replaced (None removes one)."""
    properties = dict(schema["properties"])
    for key, value in overrides.items():
        if value is None:
            properties.pop(key, None)
        else:
            properties[key] = value
    return {**schema, "properties": properties}


def with_required(schema, required):
    return {**schema, "required": list(required)}


TREE = {"$defs": {"node": {"type": "object", "properties": {"value": INT, "children": arr({"$ref": "#/$defs/node"})}, "required": ["value"]}}, "$ref": "#/$defs/node"}
TREE_NUM = {"$defs": {"node": {"type": "object", "properties": {"value": NUM, "children": arr({"$ref": "#/$defs/node"})}, "required": ["value"]}}, "$ref": "#/$defs/node"}
JSON_VALUE = {"$defs": {"v": {"anyOf": [NULL, BOOL, NUM, STR, arr({"$ref": "#/$defs/v"}), {"type": "object", "additionalProperties": {"$ref": "#/$defs/v"}}]}}, "$ref": "#/$defs/v"}
LINKED = {"$defs": {"l": {"anyOf": [NULL, obj({"head": INT, "tail": {"$ref": "#/$defs/l"}}, ["head", "tail"], additionalProperties=False)]}}, "$ref": "#/$defs/l"}
LINKED_STR = {"$defs": {"l": {"anyOf": [NULL, obj({"head": STR, "tail": {"$ref": "#/$defs/l"}}, ["head", "tail"], additionalProperties=False)]}}, "$ref": "#/$defs/l"}

PAIRS = [
    # type
    sub("integer in number", INT, NUM),
    not_sub("number in integer", NUM, INT, 0.5),
    sub("boolean in boolean or null", BOOL, {"type": ["boolean", "null"]}),
    not_sub("string or null in string", {"type": ["string", "null"]}, STR, None),
    not_sub("string in integer", STR, INT, ""),
    sub("null in anything", NULL, True),
    not_sub("anything in object", True, {"type": "object"}, 1),
    sub("nothing in string", False, STR),
    not_sub("array in object", {"type": "array"}, {"type": "object"}, []),
    sub("integer types widened to numbers", {"type": ["integer", "string"]}, {"type": ["number", "string"]}),
    # enum and const
    sub("enum narrowed", {"enum": ["a", "b"]}, {"enum": ["a", "b", "c"]}),
    not_sub("enum value removed", {"enum": ["a", "b", "c"]}, {"enum": ["a", "b"]}, "c"),
    sub("const in its type", {"const": 3}, INT),
    not_sub("const outside its bound", {"const": 3}, {"type": "integer", "maximum": 2}, 3),
    sub("enum of strings in string", {"enum": ["x", "y"]}, STR),
    not_sub("mixed enum in string", {"enum": ["x", 1]}, STR, 1),
    sub("const null in nullable", {"const": None}, {"type": ["string", "null"]}),
    not_sub("enum with null in enum without", {"enum": ["a", None]}, {"enum": ["a"]}, None),
    sub("enum in pattern", {"enum": ["ab", "abc"]}, {"type": "string", "pattern": "^ab"}),
    not_sub("enum outside pattern", {"enum": ["ab", "ba"]}, {"type": "string", "pattern": "^ab"}, "ba"),
    # numeric bounds
    sub("minimum raised", {"type": "integer", "minimum": 5}, {"type": "integer", "minimum": 0}),
    not_sub("minimum raised (backward)", {"type": "integer", "minimum": 0}, {"type": "integer", "minimum": 5}, 0),
    sub("maximum lowered", {"type": "number", "maximum": 10}, {"type": "number", "maximum": 100}),
    not_sub("maximum lowered (backward)", {"type": "number", "maximum": 100}, {"type": "number", "maximum": 10}, 11),
    sub("exclusive inside inclusive", {"type": "number", "exclusiveMaximum": 10}, {"type": "number", "maximum": 10}),
    not_sub("inclusive in exclusive", {"type": "number", "maximum": 10}, {"type": "number", "exclusiveMaximum": 10}, 10),
    sub("integer exclusive min is inclusive min + 1", {"type": "integer", "exclusiveMinimum": 0}, {"type": "integer", "minimum": 1}),
    not_sub("number exclusive min vs inclusive min + 1", {"type": "number", "exclusiveMinimum": 0}, {"type": "number", "minimum": 1}, 0.5),
    sub("multipleOf 4 in multipleOf 2", {"type": "integer", "multipleOf": 4}, {"type": "integer", "multipleOf": 2}),
    not_sub("multipleOf 2 in multipleOf 4", {"type": "integer", "multipleOf": 2}, {"type": "integer", "multipleOf": 4}, 2),
    sub("range in wider range", {"type": "integer", "minimum": 1, "maximum": 9}, {"type": "integer", "minimum": 0, "maximum": 10}),
    not_sub("range shifted", {"type": "integer", "minimum": 1, "maximum": 9}, {"type": "integer", "minimum": 2, "maximum": 10}, 1),
    sub("empty range in anything", {"type": "integer", "minimum": 5, "maximum": 4}, False),
    sub("bounded integers in enum", {"type": "integer", "minimum": 1, "maximum": 3}, {"enum": [1, 2, 3]}),
    # strings
    sub("maxLength lowered", {"type": "string", "maxLength": 5}, {"type": "string", "maxLength": 10}),
    not_sub("maxLength lowered (backward)", {"type": "string", "maxLength": 10}, {"type": "string", "maxLength": 5}, "aaaaaa"),
    sub("minLength raised", {"type": "string", "minLength": 3}, {"type": "string", "minLength": 1}),
    not_sub("minLength raised (backward)", {"type": "string", "minLength": 1}, {"type": "string", "minLength": 3}, "a"),
    sub("pattern narrowed", {"type": "string", "pattern": "^[a-z]{3}$"}, {"type": "string", "pattern": "^[a-z]+$"}),
    not_sub("pattern narrowed (backward)", {"type": "string", "pattern": "^[a-z]+$"}, {"type": "string", "pattern": "^[a-z]{3}$"}, "a"),
    sub("pattern in length", {"type": "string", "pattern": "^[0-9]{4}$"}, {"type": "string", "maxLength": 4}),
    not_sub("unanchored pattern in anchored", {"type": "string", "pattern": "[0-9]"}, {"type": "string", "pattern": "^[0-9]+$"}, "a1"),
    sub("anchored in unanchored", {"type": "string", "pattern": "^v[0-9]+$"}, {"type": "string", "pattern": "[0-9]"}),
    not_sub("version pattern changed", {"type": "string", "pattern": "^v[0-9]+\\.[0-9]+$"}, {"type": "string", "pattern": "^v[0-9]+\\.[0-9]+\\.[0-9]+$"}, "v0.0"),
    sub("alternation narrowed", {"type": "string", "pattern": "^(red|green)$"}, {"type": "string", "pattern": "^(red|green|blue)$"}),
    not_sub("length and pattern", {"type": "string", "pattern": "^a+$"}, {"type": "string", "pattern": "^a+$", "maxLength": 3}, "aaaa"),
    # arrays
    sub("items narrowed", arr(INT), arr(NUM)),
    not_sub("items narrowed (backward)", arr(NUM), arr(INT), [0.5]),
    sub("minItems raised", arr(INT, minItems=2), arr(INT, minItems=1)),
    not_sub("minItems raised (backward)", arr(INT), arr(INT, minItems=1), []),
    sub("maxItems lowered", arr(STR, maxItems=2), arr(STR, maxItems=5)),
    not_sub("maxItems lowered (backward)", arr(STR, maxItems=5), arr(STR, maxItems=2), ["", "", ""]),
    sub("tuple in array", {"type": "array", "prefixItems": [INT, STR], "items": False}, {"type": "array"}),
    not_sub("array in tuple", {"type": "array"}, {"type": "array", "prefixItems": [INT, STR], "items": False}, ["x"]),
    sub("tuple items narrowed", {"type": "array", "prefixItems": [INT, STR], "items": False, "minItems": 2}, {"type": "array", "prefixItems": [NUM, STR], "items": False}),
    not_sub("tuple longer", {"type": "array", "prefixItems": [INT], "items": INT}, {"type": "array", "prefixItems": [INT], "items": False}, [0, 0]),
    sub("uniqueItems added", arr(INT, uniqueItems=True), arr(INT)),
    not_sub("uniqueItems added (backward)", arr(INT), arr(INT, uniqueItems=True), [0, 0]),
    sub("contains in array", {"type": "array", "contains": INT}, {"type": "array"}),
    not_sub("contains added", arr(NUM), {"type": "array", "items": NUM, "contains": INT}, []),
    sub("nested arrays narrowed", arr(arr(INT)), arr(arr(NUM))),
    not_sub("nested arrays (backward)", arr(arr(NUM)), arr(arr(INT)), [[0.5]]),
    # objects
    not_sub("property added as optional to an open object", obj({"a": INT}, ["a"]), obj({"a": INT, "b": STR}, ["a"]), {"a": 0, "b": 0}),
    sub("property added as optional to a closed object", obj({"a": INT}, ["a"], additionalProperties=False), obj({"a": INT, "b": STR}, ["a"])),
    not_sub("property added as required", obj({"a": INT}, ["a"]), obj({"a": INT, "b": STR}, ["a", "b"]), {"a": 0}),
    sub("required added (forward)", obj({"a": INT, "b": STR}, ["a", "b"]), obj({"a": INT, "b": STR}, ["a"])),
    not_sub("property type narrowed", obj({"a": NUM}, ["a"]), obj({"a": INT}, ["a"]), {"a": 0.5}),
    sub("property type widened", obj({"a": INT}), obj({"a": {"type": ["integer", "null"]}})),
    not_sub("additionalProperties closed", obj({"a": INT}), obj({"a": INT}, additionalProperties=False), {"b": 0}),
    sub("closed in open", obj({"a": INT}, additionalProperties=False), obj({"a": INT})),
    not_sub("optional property typed when open", obj({"a": INT}), obj({"a": INT, "b": STR}), {"b": 0}),
    sub("additionalProperties narrowed", {"type": "object", "additionalProperties": INT}, {"type": "object", "additionalProperties": NUM}),
    not_sub("additionalProperties narrowed (backward)", {"type": "object", "additionalProperties": NUM}, {"type": "object", "additionalProperties": INT}, {"x": 0.5}),
    sub("minProperties raised", {"type": "object", "minProperties": 2}, {"type": "object", "minProperties": 1}),
    not_sub("maxProperties lowered", {"type": "object", "maxProperties": 3}, {"type": "object", "maxProperties": 1}, {"a": 0, "b": 0}),
    sub("patternProperties narrowed", {"type": "object", "patternProperties": {"^x-": INT}, "additionalProperties": False}, {"type": "object", "patternProperties": {"^x-": NUM}}),
    not_sub("patternProperties value narrowed", {"type": "object", "patternProperties": {"^x-": NUM}}, {"type": "object", "patternProperties": {"^x-": INT}}, {"x-a": 0.5}),
    sub("propertyNames narrowed", {"type": "object", "propertyNames": {"pattern": "^[a-z]+$"}}, {"type": "object", "propertyNames": {"pattern": "^[a-z]*$"}}),
    not_sub("propertyNames length bounded", {"type": "object", "propertyNames": {"pattern": "^[a-z]+$"}}, {"type": "object", "propertyNames": {"maxLength": 2}}, {"abc": 0}),
    not_sub("propertyNames added", {"type": "object"}, {"type": "object", "propertyNames": {"pattern": "^[a-z]+$"}}, {"A": 0}),
    sub("dependentRequired in its weakening", obj({"a": INT, "b": INT}, ["a", "b"]), {"type": "object", "dependentRequired": {"a": ["b"]}}),
    not_sub("dependentRequired added", obj({"a": INT, "b": INT}), {"type": "object", "dependentRequired": {"a": ["b"]}}, {"a": 0}),
    sub("nested object narrowed", obj({"p": obj({"q": INT}, ["q"])}, ["p"]), obj({"p": obj({"q": NUM})}, ["p"])),
    not_sub("nested object required added", obj({"p": obj({"q": INT})}, ["p"]), obj({"p": obj({"q": INT}, ["q"])}, ["p"]), {"p": {}}),
    # combinators
    sub("anyOf member", INT, {"anyOf": [INT, STR]}),
    not_sub("anyOf member removed", {"anyOf": [INT, STR]}, INT, ""),
    sub("allOf narrows", {"allOf": [INT, {"minimum": 0}]}, INT),
    not_sub("allOf in its part's complement", {"allOf": [INT, {"minimum": 0}]}, {"type": "integer", "minimum": 1}, 0),
    sub("oneOf of disjoint types", {"oneOf": [INT, STR]}, {"type": ["integer", "string"]}),
    not_sub("oneOf overlapping excludes the overlap", {"type": "integer"}, {"oneOf": [{"type": "integer", "minimum": 0}, {"type": "integer", "maximum": 10}]}, 5),
    sub("not of a type", {"not": {"type": ["string", "number", "boolean", "null", "array"]}}, {"type": "object"}),
    not_sub("not widens", {"not": STR}, INT, None),
    sub("anyOf reordered", {"anyOf": [STR, INT, NULL]}, {"anyOf": [NULL, INT, STR]}),
    not_sub("anyOf narrowed member", {"anyOf": [NULL, NUM]}, {"anyOf": [NULL, INT]}, 0.5),
    sub("if-then-else in its union", {"if": {"type": "integer"}, "then": {"minimum": 0}, "else": {"type": "string"}}, {"anyOf": [{"type": "integer", "minimum": 0}, STR]}),
    not_sub("if-then-else outside", {"if": {"type": "integer"}, "then": {"minimum": 0}, "else": {"type": "string"}}, {"type": "integer"}, ""),
    # references and recursion
    sub("tree of integers in tree of numbers", TREE, TREE_NUM),
    not_sub("tree of numbers in tree of integers", TREE_NUM, TREE, {"value": 0.5}),
    sub("tree in JSON values", TREE, JSON_VALUE),
    not_sub("JSON values in tree", JSON_VALUE, TREE, None),
    sub("linked list in itself", LINKED, LINKED),
    not_sub("linked list of ints in linked list of strings", LINKED, LINKED_STR, {"head": 0, "tail": None}),
    sub("ref to a definition", {"$defs": {"i": INT}, "$ref": "#/$defs/i"}, NUM),
    not_sub("ref to a narrowed definition", {"$defs": {"n": NUM}, "$ref": "#/$defs/n"}, INT, 0.5),
    # API-shaped schemas and their typical changes
    sub("user: email format dropped (an annotation)", USER, changed(USER, email=STR)),
    not_sub("user: email made required", USER, with_required(USER, ["id", "name", "email"]), {"id": 0, "name": ""}),
    sub("user: id widened to integer or string", USER, changed(USER, id={"type": ["integer", "string"]})),
    not_sub("user: id narrowed to positive", USER, changed(USER, id={"type": "integer", "minimum": 1}), {"id": 0, "name": ""}),
    not_sub("user: closed to extra keys", USER, {**USER, "additionalProperties": False}, {"id": 0, "name": "", "nick": ""}),
    sub("user: closed in open", {**USER, "additionalProperties": False}, USER),
    sub("order: unchanged", ORDER, ORDER),
    not_sub("order: status value removed", ORDER, changed(ORDER, status={"enum": ["pending", "paid", "shipped"]}),
            {"id": "ord_a", "status": "cancelled", "amount": 0, "items": [{"sku": "", "qty": 1}]}),
    sub("order: status value added", ORDER, changed(ORDER, status={"enum": ["pending", "paid", "shipped", "cancelled", "refunded"]})),
    not_sub("order: amount bound tightened", ORDER, changed(ORDER, amount={"type": "number", "exclusiveMinimum": 0}),
            {"id": "ord_a", "status": "paid", "amount": 0, "items": [{"sku": "", "qty": 1}]}),
    not_sub("order: id pattern changed", ORDER, changed(ORDER, id={"type": "string", "pattern": "^ord_[a-z0-9]{8}$"}),
            {"id": "ord_a", "status": "paid", "amount": 0, "items": [{"sku": "", "qty": 1}]}),
    not_sub("order: currency made required", ORDER, with_required(ORDER, ["id", "status", "amount", "items", "currency"]),
            {"id": "ord_a", "status": "paid", "amount": 0, "items": [{"sku": "", "qty": 1}]}),
    sub("order: shipping zip loosened", ORDER, changed(ORDER, shipping=changed(ADDRESS, zip=STR))),
    not_sub("order: shipping zip tightened", ORDER, changed(ORDER, shipping=changed(ADDRESS, zip={"type": "string", "pattern": "^[0-9]{5}-[0-9]{4}$"})),
            {"id": "ord_a", "status": "paid", "amount": 0, "items": [{"sku": "", "qty": 1}], "shipping": {"street": "", "city": "", "zip": "00000"}}),
    not_sub("order: items may be empty (forward)", changed(ORDER, items=arr(ORDER["properties"]["items"]["items"])), ORDER,
            {"id": "ord_a", "status": "paid", "amount": 0, "items": []}),
    sub("order: quantity raised minimum (forward)", changed(ORDER, items=arr(obj({"sku": STR, "qty": {"type": "integer", "minimum": 2}}, ["sku", "qty"]), minItems=1)), ORDER),
    sub("config: defaults are annotations", obj({"port": {"type": "integer", "default": 8080}}), obj({"port": INT})),
    not_sub("config: port range narrowed", obj({"port": {"type": "integer", "minimum": 1, "maximum": 65535}}), obj({"port": {"type": "integer", "minimum": 1024, "maximum": 65535}}), {"port": 1}),
    sub("event: tagged union member", obj({"kind": {"const": "click"}, "x": INT}, ["kind", "x"]),
        {"oneOf": [obj({"kind": {"const": "click"}, "x": INT}, ["kind", "x"]), obj({"kind": {"const": "key"}, "code": STR}, ["kind", "code"])]}),
    not_sub("event: tagged union variant removed",
            {"oneOf": [obj({"kind": {"const": "click"}, "x": INT}, ["kind", "x"]), obj({"kind": {"const": "key"}, "code": STR}, ["kind", "code"])]},
            obj({"kind": {"const": "click"}, "x": INT}, ["kind", "x"]), {"kind": "key", "code": ""}),
]
