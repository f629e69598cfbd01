"""from_json_schema(): JSON Schema documents read into validators.

The keyword table pins what each keyword means where JSON's data model and
Python's differ (numbers by value, booleans apart from integers, patterns by
search, lengths in code points); every row is checked on JSON text and on the
Python value json.loads gives, which must agree. The round trips run the
export's table both ways on generated documents.
"""

import copy
import json
import pickle

import jsonschema
import pytest
import referencing.exceptions
from hypothesis import HealthCheck, given, settings

import tarnwick as t
import test_json_schema as exported

# (id, schema, [(document, valid)])
KEYWORDS = [
    ("integer counts by value", {"type": "integer"},
     [("1", True), ("1.0", True), ("-3e2", True), ("1.5", False), ("true", False), ('"1"', False)]),
    ("number is not boolean", {"type": "number"}, [("0.5", True), ("7", True), ("false", False), ("null", False)]),
    ("type list", {"type": ["string", "null"]}, [('"x"', True), ("null", True), ("0", False)]),
    ("enum by JSON equality", {"enum": [1, "a", None, [1, {"k": 2}]]},
     [("1", True), ("1.0", True), ("true", False), ('"a"', True), ("null", True), ('[1.0, {"k": 2.0}]', True),
      ('[1, {"k": 2, "j": 1}]', False), ("[true, {\"k\": 2}]", False)]),
    ("const true is not one", {"const": True}, [("true", True), ("1", False), ("1.0", False)]),
    ("const integral float", {"const": 2.0}, [("2", True), ("2.0", True), ("2.5", False)]),
    ("bounds", {"minimum": 1, "exclusiveMaximum": 3}, [("1", True), ("2.999", True), ("3", False), ("0", False),
                                                      ('"x"', True)]),
    ("draft 4 boolean exclusive", {"$schema": "http://json-schema.org/draft-04/schema#", "minimum": 1,
                                   "exclusiveMinimum": True}, [("1", False), ("1.5", True)]),
    ("integral multipleOf", {"multipleOf": 2}, [("4", True), ("4.0", True), ("3", False), ("4.5", False)]),
    ("fractional multipleOf", {"multipleOf": 0.0001}, [("0.0075", True), ("0.00751", False), ("1", True)]),
    ("length in code points", {"minLength": 2, "maxLength": 2},
     [('"\\ud83d\\ude00\\ud83d\\ude00"', True), ('"\\ud83d\\ude00"', False), ('"ab"', True), ("12", True)]),
    ("pattern searches", {"pattern": "a+"}, [('"xaay"', True), ('"xy"', False), ("1", True)]),
    ("pattern ECMA classes", {"pattern": "^\\d\\w$"}, [('"1a"', True), ('"\\u0660a"', False), ('"1\\u00e9"', False)]),
    ("pattern dot and anchors", {"pattern": "^a.c$"}, [('"abc"', True), ('"a\\nc"', False), ('"abc\\n"', False)]),
    ("pattern escapes", {"pattern": "^[\\-\\]x]\\u0041\\/$"}, [('"]A/"', True), ('"-A/"', True), ('"yA/"', False)]),
    ("properties and required", {"properties": {"a": {"type": "integer"}, "b?": {}}, "required": ["a", "b?", "c"],
                                 "additionalProperties": False},
     [('{"a": 1, "b?": 0, "c": 0}', False), ('{"a": 1, "b?": 0}', False), ("[]", True)]),
    ("required name ending in a question mark", {"required": ["b?"]}, [('{"b?": 0}', True), ('{"b": 0}', False)]),
    ("null-valued additional properties", {"additionalProperties": {"type": "null"}},
     [('{"a": null}', True), ('{"a": 0}', False)]),
    ("patternProperties", {"properties": {"aa": {"type": "string"}}, "patternProperties": {"^a": {"type": "string"},
                           "b": {"minLength": 2}}, "additionalProperties": {"type": "integer"}},
     [('{"aa": "x", "ab": "xy", "z": 1}', True), ('{"ab": "x"}', False), ('{"z": "x"}', False), ('{"aa": 1}', False)]),
    ("propertyNames and counts", {"propertyNames": {"maxLength": 2}, "minProperties": 1, "maxProperties": 2},
     [('{"ab": 1}', True), ('{"abc": 1}', False), ("{}", False), ('{"a": 1, "b": 2, "c": 3}', False)]),
    ("dependencies", {"dependentRequired": {"a": ["b"]}, "dependentSchemas": {"c": {"required": ["d"]}}},
     [('{"a": 1, "b": 1}', True), ('{"a": 1}', False), ('{"c": 1}', False), ('{"c": 1, "d": 1}', True), ("1", True)]),
    ("prefixItems admits shorter arrays", {"prefixItems": [{"type": "integer"}, {"type": "string"}],
                                           "items": False},
     [("[]", True), ("[1]", True), ('[1, "a"]', True), ('[1, "a", 2]', False), ('["a"]', False)]),
    ("draft 7 items array", {"$schema": "http://json-schema.org/draft-07/schema#", "items": [{"type": "integer"}],
                             "additionalItems": {"type": "string"}},
     [('[1, "a", "b"]', True), ("[1, 2]", False), ("[]", True)]),
    ("uniqueItems by JSON equality", {"uniqueItems": True},
     [("[1, true]", True), ("[1, 1.0]", False), ('[{"a": [1]}, {"a": [1.0]}]', False), ("[0, false]", True)]),
    ("contains", {"contains": {"type": "string"}}, [('[1, "a"]', True), ("[1]", False), ("[]", False), ("{}", True)]),
    ("contains counted", {"contains": {"type": "string"}, "minContains": 2, "maxContains": 3},
     [('["a", "b"]', True), ('["a"]', False), ('["a", "b", "c", "d"]', False)]),
    ("oneOf", {"oneOf": [{"type": "integer"}, {"minimum": 2}]}, [("1", True), ("2.5", True), ("3", False)]),
    ("if then else", {"if": {"type": "string"}, "then": {"minLength": 2}, "else": {"type": "integer"}},
     [('"ab"', True), ('"a"', False), ("1", True), ("0.5", False)]),
    ("not", {"not": {"type": ["object", "array"]}}, [("1", True), ("[]", False)]),
    ("boolean schemas", {"properties": {"a": False, "b": True}}, [('{"b": 1}', True), ('{"a": 1}', False)]),
    ("recursive $ref", {"$defs": {"node": {"type": "object", "properties": {"next": {"$ref": "#/$defs/node"}},
                                           "additionalProperties": False}}, "$ref": "#/$defs/node"},
     [('{"next": {"next": {}}}', True), ('{"next": {"next": {"x": 1}}}', False)]),
    ("anchor and $id", {"$id": "http://example.com/root.json", "$defs": {
        "a": {"$anchor": "pos", "exclusiveMinimum": 0},
        "b": {"$id": "other.json", "type": "string"}},
        "properties": {"n": {"$ref": "#pos"}, "s": {"$ref": "other.json"}}},
     [('{"n": 1, "s": "x"}', True), ('{"n": 0}', False), ('{"s": 1}', False)]),
    ("dynamic reference with one anchor", {"$dynamicAnchor": "node", "type": "object",
                                            "properties": {"next": {"$dynamicRef": "#node"}}},
     [('{"next": {"next": {}}}', True), ('{"next": {"next": 1}}', False)]),
    ("unevaluatedProperties sees the branches that hold", {
        "properties": {"a": {}}, "anyOf": [{"properties": {"b": {"type": "integer"}}, "required": ["b"]},
                                           {"properties": {"c": {}}, "required": ["c"]}],
        "unevaluatedProperties": False},
     [('{"a": 1, "b": 1}', True), ('{"b": 1, "c": 1}', True), ('{"b": "x", "c": 1}', False), ('{"c": 1, "d": 1}', False),
      ('{"b": 1, "x": 1}', False), ("[]", True)]),
    ("unevaluatedItems with if and contains", {
        "prefixItems": [{"type": "integer"}], "if": {"prefixItems": [True, {"const": "x"}]},
        "contains": {"type": "string"}, "unevaluatedItems": {"type": "null"}},
     [('[1, "x", null, "y"]', True), ('[1, "x", 2]', False), ('[1, null, "s"]', True), ('[1, 2, "s"]', False)]),
    ("dynamic reference bound by the outermost resource", {
        "$id": "http://example.com/root", "$ref": "list",
        "$defs": {"item": {"$dynamicAnchor": "item", "type": "integer"},
                  "list": {"$id": "list", "type": "array", "items": {"$dynamicRef": "#item"},
                           "$defs": {"any": {"$dynamicAnchor": "item"}}}}},
     [("[1, 2]", True), ('[1, "a"]', False)]),
    ("recursive reference bound by the outermost resource", {
        "$schema": "https://json-schema.org/draft/2019-09/schema", "$id": "http://example.com/strict",
        "$recursiveAnchor": True, "$ref": "tree", "unevaluatedProperties": False,
        "$defs": {"tree": {"$id": "tree", "$recursiveAnchor": True, "type": "object", "properties": {
            "data": True, "children": {"type": "array", "items": {"$recursiveRef": "#"}}}}}},
     [('{"data": 1, "children": [{"data": 2}]}', True), ('{"children": [{"extra": 1}]}', False),
      ('{"extra": 1}', False)]),
    ("unevaluatedProperties without applicators", {"properties": {"a": {}}, "unevaluatedProperties": False},
     [('{"a": 1}', True), ('{"b": 1}', False)]),
    ("annotations are ignored", {"title": "x", "description": "y", "default": 3, "examples": [1],
                                 "format": "email", "deprecated": True, "type": "string"},
     [('"not an email"', True), ("3", False)]),
]


@pytest.mark.parametrize(("name", "schema", "cases"), KEYWORDS, ids=[row[0] for row in KEYWORDS])
def test_keywords(name, schema, cases):
    validator = t.from_json_schema(schema)
    for document, valid in cases:
        assert validator.is_valid_json(document) == valid, document
        assert validator.is_valid(json.loads(document)) == valid, document


# (schema, a Python value no JSON document gives, its JSON counterpart): the
# validator's set holds JSON values only, so the first is rejected (it was
# admitted where a place was unconstrained or a complement reached past JSON)
# and the second accepted.
NOT_JSON = [
    ({}, (1, 2), [1, 2]),
    (True, b"x", "x"),
    ({"not": {"type": "string"}}, b"x", 0),
    ({"not": {"type": "string"}}, {1, 2}, [1, 2]),
    ({"type": "object"}, {1: "a"}, {"1": "a"}),
    ({"type": "object"}, {"a": b"x"}, {"a": "x"}),
    ({"type": "object", "properties": {"a": {"type": "string"}}}, {"a": "x", "b": (1,)}, {"a": "x", "b": [1]}),
    ({"type": "array"}, [b"x"], ["x"]),
    ({"type": "array", "prefixItems": [{"type": "integer"}]}, [1, {2}], [1, [2]]),
    ({"properties": {"a": True}}, {"a": object()}, {"a": None}),
    ({"oneOf": [{"type": "string"}, {"not": {"type": "integer"}}]}, b"x", None),
    ({"if": {"type": "string"}, "then": {"minLength": 1}}, b"", 0),
    ({"contains": {"type": "string"}}, ["x", b"y"], ["x", "y"]),
    ({"dependentSchemas": {"a": {"required": ["b"]}}}, {"a": 1, "b": b""}, {"a": 1, "b": ""}),
    ({"properties": {"a": {}}, "unevaluatedProperties": False}, {"a": frozenset()}, {"a": []}),
    ({"propertyNames": {"maxLength": 3}}, {(1,): 2}, {"k": 2}),
    # is_valid_json refuses NaN, Infinity and 1e400, so no document gives a NaN or an infinity.
    ({"type": "number"}, float("nan"), 0.5),
    ({"type": "number"}, float("inf"), 1e308),
    ({}, float("-inf"), -1e308),
    ({"type": "number", "minimum": 0}, float("inf"), 1.5),
    ({"type": "number", "maximum": 5}, float("-inf"), -1.5),
    ({"type": "array", "items": {"not": {"type": "string"}}}, [float("nan")], [1.0]),
]


@pytest.mark.parametrize(("schema", "value", "counterpart"), NOT_JSON, ids=[repr(row[1]) for row in NOT_JSON])
def test_only_json_values_are_members(schema, value, counterpart):
    validator = t.from_json_schema(schema)
    assert not validator.is_valid(value)
    with pytest.raises(t.ValidationError):
        validator.validate(value)
    assert validator.is_valid(counterpart)
    assert validator.is_valid_json(json.dumps(counterpart))


def test_non_json_literals_are_refused_as_documents():
    validator = t.from_json_schema({})
    for text in ("NaN", "Infinity", "-Infinity", "1e400"):
        assert not validator.is_valid_json(text), text


def test_a_schema_with_many_open_places_still_holds_json_values_only():
    # More open objects than a validator holds recursive definitions: the
    # places admit anything and one bound on the whole value keeps it JSON.
    schema = {"type": "object", "properties": {f"p{i}": {"type": "object"} for i in range(200)}}
    validator = t.from_json_schema(schema)
    assert validator.is_valid({"p1": {"a": [1, {"b": None}]}, "other": 1.5})
    assert not validator.is_valid({"p1": {"a": b"x"}})
    assert not validator.is_valid({"other": (1,)})
    assert not validator.is_valid({"p1": 0})
    assert validator.is_valid_json(b'{"p1": {"a": [1]}}') and not validator.is_valid_json(b'{"p1": 0}')


# Relations answer about JSON values: a difference only a Python value shows
# (bytes, a tuple) is no "not_subset" and gives no witness; (a, b, proved):
# whether a's inclusion in b is proved (each was "not_subset" over Python values).
JSON_RELATIONS = [
    ({}, {"type": ["null", "boolean", "integer", "number", "string", "array", "object"]}, True),
    ({"not": {"type": "string"}}, {"type": ["null", "boolean", "integer", "number", "array", "object"]}, True),
    ({"not": {"type": ["string", "number", "boolean", "null", "array"]}}, {"type": "object"}, True),
    (True, {"anyOf": [{"type": "null"}, {"type": "boolean"}, {"type": "number"}, {"type": "string"},
                      {"type": "array"}, {"type": "object"}]}, True),
]


@pytest.mark.parametrize(("a", "b", "proved"), JSON_RELATIONS)
def test_relations_ignore_values_no_json_document_gives(a, b, proved):
    va, vb = t.from_json_schema(a), t.from_json_schema(b)
    assert va.relation_to(vb) == ("subset" if proved else "undecided")
    assert va.counterexample(vb) is None
    assert vb.is_subtype_of(va)


# Complements keep what the relation methods proved before they were bounded to JSON values.
@pytest.mark.parametrize(("a", "b"), [
    ({"type": "number"}, {"not": {"type": ["null", "boolean", "string", "array", "object"]}}),
    ({"type": "object"}, {"not": {"type": ["string", "number", "boolean", "null", "array"]}}),
    ({"if": {"type": "string"}, "then": {"minLength": 1}},
     {"anyOf": [{"type": "string", "minLength": 1}, {"not": {"type": "string"}}]}),
    ({"not": {"type": "number"}}, {"not": {"type": "integer"}}),
])
def test_complements_still_decide(a, b):
    assert t.from_json_schema(a).is_subtype_of(t.from_json_schema(b))


def test_input_forms_and_draft_choice():
    schema = {"items": [{"type": "integer"}]}
    as_text = t.from_json_schema(json.dumps(schema), draft="7")
    assert as_text == t.from_json_schema(json.dumps(schema).encode(), draft="7")
    assert as_text.is_valid_json('[1, "x"]') and not as_text.is_valid_json('["x"]')
    # 2020-12 (the default) reads an array-valued "items" as invalid.
    with pytest.raises(ValueError, match="items at #/items"):
        t.from_json_schema(schema)
    assert t.from_json_schema(False).is_valid_json("1") is False and t.from_json_schema(True).is_valid_json("1")
    with pytest.raises(ValueError, match="draft must be one of"):
        t.from_json_schema({}, draft="3")


def test_json_schema_file_reads_a_path_or_text(tmp_path):
    from tarnwick._json_schema import json_schema_file

    path = tmp_path / "schema.json"
    path.write_text('{"type": "array", "items": {"format": "uuid"}}')
    for source in (path, str(path), path.read_text()):
        assert json_schema_file(source, formats=True).is_valid_json('["00000000-0000-0000-0000-000000000000"]')
        assert not json_schema_file(source, formats=True).is_valid_json('["x"]')
    assert json_schema_file(path, draft="4").is_valid_json('["x"]')


def test_registry_serves_other_documents():
    registry = {"http://example.com/int.json": {"type": "integer"}}
    schema = {"items": {"$ref": "http://example.com/int.json"}}
    assert t.from_json_schema(schema, registry=registry).is_valid_json("[1, 2.0]")
    with pytest.raises(NotImplementedError, match=r"\$ref at #/items/\$ref: .*registry"):
        t.from_json_schema(schema)


def test_one_subschema_object_in_two_places_is_read_in_each():
    # A dict shared by two places of a schema built in Python: each place resolves its references
    # against its own base and reports its own pointer.
    shared = {"$ref": "item.json", "maxProperties": 1}
    schema = {"$id": "http://example.com/root.json", "properties": {
        "a": {"$id": "http://example.com/a/", "properties": {"v": shared}},
        "b": {"$id": "http://example.com/b/", "properties": {"v": shared}}}}
    registry = {"http://example.com/a/item.json": {"type": "integer"},
                "http://example.com/b/item.json": {"type": "string"}}
    validator = t.from_json_schema(schema, registry=registry)
    assert validator.is_valid({"a": {"v": 1}, "b": {"v": "x"}})
    assert not validator.is_valid({"a": {"v": "x"}}) and not validator.is_valid({"b": {"v": 1}})
    limit = {"maxLength": 1}
    error = errors_of(t.from_json_schema({"properties": {"a": limit, "b": limit}}), {"a": "x", "b": "xy"})
    assert [item["schema_pointer"] for item in error.errors] == ["/properties/b/maxLength"]


@pytest.mark.parametrize(("schema", "keyword_and_pointer"), [
    ({"anyOf": [{"properties": {str(i): {}}} for i in range(7)], "unevaluatedProperties": False},
     "unevaluatedProperties at #/unevaluatedProperties: .*combine in more than 64 ways"),
    ({"items": {"pattern": "a(?=b)"}}, "pattern at #/items/pattern: .*look-around"),
    ({"patternProperties": {"(a)\\1": {}}}, r"patternProperties at #/patternProperties/\(a\)\\1: .*back-references"),
    ({"$schema": "http://example.com/custom-meta"}, r"\$schema"),
])
def test_refusals_name_the_keyword_and_its_pointer(schema, keyword_and_pointer):
    with pytest.raises(NotImplementedError, match=keyword_and_pointer):
        t.from_json_schema(schema)


def nested(depth):
    schema = True
    for _ in range(depth):
        schema = {"anyOf": [{"type": "null"}, {"items": schema}]}
    return schema


def test_nesting_is_bounded_by_a_value_error_not_the_interpreter_stack():
    assert t.from_json_schema(nested(20)).is_valid_json("[[[null]]]")
    with pytest.raises(ValueError, match="nest deeper than 100 levels"):
        t.from_json_schema(nested(1000))


def doubling(levels, root_properties=None):
    """Definitions each referring twice to the next: built in place, `levels` of them double and double again."""
    defs = {f"d{i}": {"type": "object", "properties": {"a": {"$ref": f"#/$defs/d{i + 1}"},
                                                       "b": {"$ref": f"#/$defs/d{i + 1}"}}} for i in range(levels)}
    defs[f"d{levels}"] = {"type": "integer"}
    if root_properties:
        return {"$defs": defs, "properties": {name: {"$ref": "#/$defs/d0"} for name in root_properties}}
    return {"$defs": defs, "$ref": "#/$defs/d0"}


@pytest.mark.parametrize(("schema", "place"), [
    (doubling(16), "$ref at #/$defs/"),
    (doubling(12, "abcdefgh"), "schema at #: "),
], ids=["through references", "at the root"])
def test_references_expanding_past_the_size_bound_say_so_where_they_expand(schema, place):
    assert t.from_json_schema(doubling(8)).is_valid({"a": {"a": {}}, "b": {}})
    with pytest.raises(ValueError) as raised:
        t.from_json_schema(schema)
    assert str(raised.value).startswith(place) and "each $ref is built in place" in str(raised.value)
    assert "past the limit of 100000" in str(raised.value)


@pytest.mark.parametrize(("schema", "pointer"), [
    ({"properties": {"a": {"minLength": -1}}}, "minLength at #/properties/a/minLength"),
    ({"type": "integr"}, "type at #/type"),
    ({"anyOf": []}, "anyOf at #/anyOf"),
    ({"items": {"pattern": "(a"}}, "pattern at #/items/pattern"),
    ({"required": "a"}, "required at #/required"),
    ({"multipleOf": 0}, "multipleOf at #/multipleOf"),
    # an equal-comparing valid subschema built before does not stand in for an invalid one
    ({"properties": {"a": {"minimum": 1}, "b": {"minimum": True}}}, "minimum at #/properties/b/minimum"),
    ({"items": {"maxLength": 1}, "properties": {"b": {"maxLength": True}}}, "maxLength at #/properties/b/maxLength"),
    ({"properties": {"a": 3}}, "properties at #/properties/a: must hold a schema"),
    ({"$defs": {"loop": {"anyOf": [{"$ref": "#/$defs/loop"}, {"type": "null"}]}}, "$ref": "#/$defs/loop"},
     r"\$ref at #/\$ref: the reference recurses"),
])
def test_invalid_schemas_raise_value_error_with_the_pointer(schema, pointer):
    with pytest.raises(ValueError, match=pointer):
        t.from_json_schema(schema)


def test_relations_between_schema_versions():
    old = t.from_json_schema({"type": "object", "properties": {"id": {"type": "integer"}}, "required": ["id"]})
    new = t.from_json_schema({"type": "object", "properties": {"id": {"type": "integer", "minimum": 0},
                                                               "name": {"type": "string"}}, "required": ["id"]})
    assert new.is_subtype_of(old) and not old.is_subtype_of(new)
    assert t.from_json_schema({"allOf": [{"type": "string"}, {"type": "number"}]}).is_empty()


def json_values_of(types):
    """The JSON values whose leaves have these types, spelled as a recursive schema."""
    value = {"anyOf": [*({"type": name} for name in types), {"type": "array", "items": {"$ref": "#/$defs/v"}},
                       {"type": "object", "additionalProperties": {"$ref": "#/$defs/v"}}]}
    return {"$defs": {"v": value}, "$ref": "#/$defs/v"}


def test_json_values_spelled_out_are_every_json_value():
    # "boolean" beside "number" (which leaves booleans out) holds every number and boolean.
    spelled, anything = t.from_json_schema(json_values_of(["null", "boolean", "number", "string"])), t.from_json_schema(True)
    assert spelled.relation_to(anything) == "subset" and anything.relation_to(spelled) == "subset"
    without_booleans = t.from_json_schema(json_values_of(["null", "number", "string"]))
    assert anything.relation_to(without_booleans) == "not_subset"
    assert json.loads(anything.counterexample_json(without_booleans)) in (True, False)


# Checks that compare with each other: (a, b, shows) where a is a subset of b when
# `shows` is None, else `shows` is a document a accepts and b rejects.
OBJ = {"type": "object"}
CHECK_PAIRS = [
    ({**OBJ, "propertyNames": {"pattern": "^[a-z]+$"}}, {**OBJ, "propertyNames": {"pattern": "^[a-z]*$"}}, None),
    ({**OBJ, "propertyNames": {"pattern": "^[a-z]*$"}}, {**OBJ, "propertyNames": {"pattern": "^[a-z]+$"}}, {"": 0}),
    ({**OBJ, "propertyNames": {"maxLength": 2}}, {**OBJ, "propertyNames": {"type": ["string", "null"], "maxLength": 3}}, None),
    ({**OBJ, "propertyNames": {"maxLength": 3}}, {**OBJ, "propertyNames": {"maxLength": 2}}, {"abc": 0}),
    ({**OBJ, "patternProperties": {"^x-": {"type": "integer"}}}, {**OBJ, "patternProperties": {"^x-": {"type": "number"}}}, None),
    ({**OBJ, "patternProperties": {"^x-": {"type": "number"}}}, {**OBJ, "patternProperties": {"^x-": {"type": "integer"}}},
     {"x-a": 0.5}),
    ({**OBJ, "patternProperties": {"^x-": {"type": "integer"}}}, {**OBJ, "patternProperties": {"^y-": {"type": "number"}}},
     {"y-a": "s"}),
    ({**OBJ, "patternProperties": {"^x-": {}}, "additionalProperties": {"type": "integer"}},
     {**OBJ, "patternProperties": {"^x-": {}}, "additionalProperties": {"type": "number"}}, None),
    ({**OBJ, "patternProperties": {"^x-": {}}}, {**OBJ, "patternProperties": {"^x-": {}}, "additionalProperties": False},
     {"a": 0}),
    ({**OBJ, "patternProperties": {"^x-": {}}, "additionalProperties": False},
     {**OBJ, "properties": {"a": {}}, "patternProperties": {"^x-": {}}, "additionalProperties": False}, None),
    ({**OBJ, "properties": {"a": {}}, "patternProperties": {"^x-": {}}, "additionalProperties": False},
     {**OBJ, "patternProperties": {"^x-": {}}, "additionalProperties": False}, {"a": 0}),
    ({"type": "number", "multipleOf": 0.5}, {"type": "number", "multipleOf": 0.25}, None),
    ({"type": "number", "multipleOf": 0.25}, {"type": "number", "multipleOf": 0.5}, 0.25),
]


def test_a_check_whose_subschema_refers_back_to_it_is_compared_in_bounded_time():
    def version(leaf):
        return t.from_json_schema({"type": "object", "properties": {"v": {"type": leaf}},
                                   "patternProperties": {"^x": {"$ref": "#"}}, "propertyNames": {"$ref": "#/$defs/n"},
                                   "$defs": {"n": {"maxLength": 3}}})

    assert version("integer").relation_to(version("number")) in ("subset", "undecided")
    assert version("number").relation_to(version("integer")) != "subset"


@pytest.mark.parametrize("a, b, shows", CHECK_PAIRS, ids=range(len(CHECK_PAIRS)))
def test_checks_compare_soundly(a, b, shows):
    relation = t.from_json_schema(a).relation_to(t.from_json_schema(b))
    if shows is None:
        assert relation == "subset"
    else:
        assert jsonschema.Draft202012Validator(a).is_valid(shows)
        assert not jsonschema.Draft202012Validator(b).is_valid(shows)
        assert relation != "subset"


# Keywords checked by predicates, kept as they were while another part of the schema
# changes: the two versions share the check, and the change alone is compared.
KEPT_CHECKS = [
    {"patternProperties": {"^x-": {"type": "string"}}},
    {"patternProperties": {"^x-": {"type": "string"}}, "additionalProperties": False},
    {"propertyNames": {"maxLength": 3}},
    {"propertyNames": {"pattern": "^[a-z]+$"}},
]


@pytest.mark.parametrize("kept", KEPT_CHECKS, ids=json.dumps)
def test_a_kept_checked_keyword_leaves_the_change_decided(kept):
    def version(id_type):
        return t.from_json_schema({"type": "object", "properties": {"id": {"type": id_type}}, **kept})

    old, new = version("integer"), version("number")
    assert old.relation_to(new) == "subset"
    witness = new.counterexample_json(old)
    assert witness is not None
    document = json.loads(witness)
    assert jsonschema.Draft202012Validator({"type": "object", "properties": {"id": {"type": "number"}}, **kept}).is_valid(document)
    assert not jsonschema.Draft202012Validator({"type": "object", "properties": {"id": {"type": "integer"}}, **kept}).is_valid(document)


@pytest.mark.parametrize("wide, narrow, shows", [
    # Different texts, or a reference whose target depends on its document: never taken for the same check.
    ({"propertyNames": {"maxLength": 3}}, {"propertyNames": {"maxLength": 2}}, {"abc": 0}),
    ({"$defs": {"n": {"maxLength": 3}}, "propertyNames": {"$ref": "#/$defs/n"}},
     {"$defs": {"n": {"maxLength": 2}}, "propertyNames": {"$ref": "#/$defs/n"}}, {"abc": 0}),
    ({"patternProperties": {"^x-": {"type": "string"}}},
     {"patternProperties": {"^x-": {"type": "string"}}, "additionalProperties": False}, {"b": 0}),
])
def test_checks_differing_in_meaning_are_not_shared(wide, narrow, shows):
    assert jsonschema.Draft202012Validator(wide).is_valid(shows)
    assert not jsonschema.Draft202012Validator(narrow).is_valid(shows)
    assert t.from_json_schema(wide).relation_to(t.from_json_schema(narrow)) != "subset"


# Round trips over the export's own table: what json_schema() writes reads
# back to a validator with the same members among the generated documents
# (whose floats are never integral: the one documented difference).
def reads_back(schema):
    """Whether the export of `schema` exists and reads back. The export writes
    Unicode word boundaries with look-around, which the reader refuses."""
    try:
        t.from_json_schema(t.Validator(schema).json_schema())
    except ValueError:  # no export
        return False
    except NotImplementedError as refusal:
        assert "look-around" in str(refusal)
        return False
    return True


EXPORTED = [(name, schema) for name, schema, _ in exported.SCHEMAS if reads_back(schema)]


@pytest.mark.parametrize(("name", "schema"), EXPORTED, ids=[row[0] for row in EXPORTED])
@settings(max_examples=40, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(document=exported.DOCUMENTS)
def test_export_reads_back_to_the_same_members(name, schema, document):
    validator = t.Validator(schema)
    assert t.from_json_schema(validator.json_schema()).is_valid_json(document) == validator.is_valid_json(document)


def reads_and_exports(schema):
    try:
        t.from_json_schema(schema).json_schema()
    except ValueError:  # a predicate (uniqueItems, a fractional multipleOf, ...) has no JSON Schema form
        return False
    return "$schema" not in schema


READ_BACK = [(name, schema) for name, schema, _ in KEYWORDS if reads_and_exports(schema)]


@pytest.mark.parametrize(("name", "schema"), READ_BACK, ids=[row[0] for row in READ_BACK])
@settings(max_examples=40, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(document=exported.DOCUMENTS)
def test_read_schemas_export_to_the_same_members(name, schema, document):
    reference = jsonschema.Draft202012Validator(schema)
    assert jsonschema.Draft202012Validator(t.from_json_schema(schema).json_schema()).is_valid(
        json.loads(document)) == reference.is_valid(json.loads(document))


# Generated schemas against the reference implementation (jsonschema), on
# generated documents. Patterns stay within the syntax Python's re and
# ECMA-262 read alike (no \d, \w, $ or .), formats are annotations to both.
from hypothesis import strategies as st  # noqa: E402

NAMES = st.sampled_from(["a", "b", "c"])
SMALL = st.integers(0, 3)
NUMBER = st.one_of(st.integers(-3, 3), st.sampled_from([0.5, 1.0, 1.5, -2.0]))
SCALAR = st.one_of(st.none(), st.booleans(), NUMBER, st.sampled_from(["", "a", "ab", "ba"]))
JSON_VALUE = st.recursive(SCALAR, lambda inner: st.one_of(st.lists(inner, max_size=3),
                                                          st.dictionaries(NAMES, inner, max_size=3)), max_leaves=6)
TYPES = st.sampled_from(["null", "boolean", "integer", "number", "string", "array", "object"])


def keyword_schemas(inner):
    keyword = st.one_of(
        st.fixed_dictionaries({"type": st.one_of(TYPES, st.lists(TYPES, min_size=1, max_size=3, unique=True))}),
        st.fixed_dictionaries({"enum": st.lists(JSON_VALUE, min_size=1, max_size=3)}),
        st.fixed_dictionaries({"const": JSON_VALUE}),
        st.fixed_dictionaries({"minimum": NUMBER}), st.fixed_dictionaries({"exclusiveMaximum": NUMBER}),
        st.fixed_dictionaries({"multipleOf": st.sampled_from([1, 2, 0.5, 1.5])}),
        st.fixed_dictionaries({"minLength": SMALL}), st.fixed_dictionaries({"maxLength": SMALL}),
        st.fixed_dictionaries({"pattern": st.sampled_from(["a", "^a", "b+", "^(a|b)*$", "[ab]{2}"])}),
        st.fixed_dictionaries({"items": inner}), st.fixed_dictionaries({"prefixItems": st.lists(inner, min_size=1,
                                                                                                max_size=2)}),
        st.fixed_dictionaries({"minItems": SMALL}), st.fixed_dictionaries({"maxItems": SMALL}),
        st.fixed_dictionaries({"uniqueItems": st.booleans()}), st.fixed_dictionaries({"contains": inner}),
        st.fixed_dictionaries({"contains": inner, "minContains": SMALL, "maxContains": SMALL}),
        st.fixed_dictionaries({"properties": st.dictionaries(NAMES, inner, max_size=2)}),
        st.fixed_dictionaries({"required": st.lists(NAMES, max_size=2, unique=True)}),
        st.fixed_dictionaries({"additionalProperties": inner}),
        st.fixed_dictionaries({"patternProperties": st.dictionaries(st.sampled_from(["^a", "b"]), inner,
                                                                    max_size=2)}),
        st.fixed_dictionaries({"propertyNames": inner}),
        st.fixed_dictionaries({"minProperties": SMALL}), st.fixed_dictionaries({"maxProperties": SMALL}),
        st.fixed_dictionaries({"dependentRequired": st.dictionaries(NAMES, st.lists(NAMES, max_size=2,
                                                                                    unique=True), max_size=2)}),
        st.fixed_dictionaries({"dependentSchemas": st.dictionaries(NAMES, inner, max_size=1)}),
        st.fixed_dictionaries({"allOf": st.lists(inner, min_size=1, max_size=2)}),
        st.fixed_dictionaries({"anyOf": st.lists(inner, min_size=1, max_size=2)}),
        st.fixed_dictionaries({"oneOf": st.lists(inner, min_size=1, max_size=3)}),
        st.fixed_dictionaries({"not": inner}),
        st.fixed_dictionaries({"if": inner, "then": inner, "else": inner}),
        st.fixed_dictionaries({"unevaluatedProperties": inner}), st.fixed_dictionaries({"unevaluatedItems": inner}),
    )
    return st.lists(keyword, max_size=3).map(lambda parts: {k: v for part in parts for k, v in part.items()})


def draft7_schemas(inner):
    """The keywords draft 7 spells its own way."""
    keyword = st.one_of(
        st.fixed_dictionaries({"items": st.lists(inner, min_size=1, max_size=2), "additionalItems": inner}),
        st.fixed_dictionaries({"items": inner}),
        st.fixed_dictionaries({"dependencies": st.dictionaries(NAMES, st.one_of(
            inner, st.lists(NAMES, max_size=2, unique=True)), max_size=2)}),
        st.fixed_dictionaries({"definitions": st.fixed_dictionaries({"d": inner}), "$ref": st.just("#/definitions/d")}),
        st.fixed_dictionaries({"properties": st.dictionaries(NAMES, inner, max_size=2)}),
        st.fixed_dictionaries({"if": inner, "then": inner}),
        st.fixed_dictionaries({"type": TYPES}), st.fixed_dictionaries({"const": JSON_VALUE}),
    )
    # The reference implementation fails on a boolean "items" beside "additionalItems".
    return st.lists(keyword, max_size=2).map(lambda parts: {k: v for part in parts for k, v in part.items()}).filter(
        lambda schema: not (isinstance(schema.get("items"), bool) and "additionalItems" in schema))


SCHEMAS = st.recursive(st.one_of(st.booleans(), st.just({})), keyword_schemas, max_leaves=5)
DRAFT7_SCHEMAS = st.recursive(st.one_of(st.booleans(), st.just({})), draft7_schemas, max_leaves=5)


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(schema=SCHEMAS, documents=st.lists(JSON_VALUE, min_size=1, max_size=6))
def test_generated_schemas_agree_with_the_reference(schema, documents):
    reference = jsonschema.Draft202012Validator(schema)
    try:
        validator = t.from_json_schema(schema)
    except NotImplementedError as refusal:
        assert "combine in more than" in str(refusal)
        return
    for document in documents:
        expected = reference.is_valid(document)
        assert validator.is_valid_json(json.dumps(document)) == expected, (schema, document)
        assert validator.is_valid(document) == expected, (schema, document)


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(schema=DRAFT7_SCHEMAS, documents=st.lists(JSON_VALUE, min_size=1, max_size=6))
def test_generated_draft_7_schemas_agree_with_the_reference(schema, documents):
    reference = jsonschema.Draft7Validator(schema)
    try:
        validator = t.from_json_schema(schema, draft="7")
    except ValueError as error:
        # A reference that names nothing, or a definition that is only itself (the
        # reference implementation fails on them once it meets them).
        assert "names nothing" in str(error) or "recurses without descending" in str(error)
        return
    for document in documents:
        try:
            expected = reference.is_valid(document)
        except referencing.exceptions.Unresolvable:
            continue  # a broken reference under keywords `type` rules out: the reader never reads it
        assert validator.is_valid_json(json.dumps(document)) == expected, (schema, document)


# -- errors ---------------------------------------------------------------------

DRAFT4 = "http://json-schema.org/draft-04/schema#"
DRAFT7 = "http://json-schema.org/draft-07/schema#"

# (id, schema, document, [(pointer, code, keyword, schema_pointer, expected)] in the order reported)
ERRORS = [
    ("type", {"type": "string"}, 1, [("", "string_type", "type", "/type", 'type "string"')]),
    ("type list", {"type": ["string", "null"]}, 3, [("", "union_error", "type", "/type", 'type ["string", "null"]')]),
    ("integer by value", {"type": "integer"}, 1.5, [("", "int_type", "type", "/type", 'type "integer"')]),
    ("enum", {"enum": [1, "a"]}, 2, [("", "literal_error", "enum", "/enum", 'enum [1, "a"]')]),
    ("const", {"const": "a"}, "b", [("", "literal_error", "const", "/const", 'const "a"')]),
    ("minimum", {"minimum": 3}, 2, [("", "greater_than_equal", "minimum", "/minimum", "minimum 3 (>= 3)")]),
    ("exclusiveMaximum", {"exclusiveMaximum": 3}, 3,
     [("", "less_than", "exclusiveMaximum", "/exclusiveMaximum", "exclusiveMaximum 3 (< 3)")]),
    ("draft 4 exclusive minimum", {"$schema": DRAFT4, "minimum": 3, "exclusiveMinimum": True}, 3,
     [("", "greater_than", "minimum", "/minimum", "minimum 3 (> 3)")]),
    ("multipleOf", {"multipleOf": 0.5}, 4.2, [("", "multiple_of", "multipleOf", "/multipleOf",
                                               "multipleOf 0.5 (a multiple of 0.5)")]),
    ("minLength in an item", {"properties": {"a": {"type": "array", "items": {"minLength": 3}}}}, {"a": ["abc", "x"]},
     [("/a/1", "too_short", "minLength", "/properties/a/items/minLength", "minLength 3 (length >= 3)")]),
    ("maxLength", {"maxLength": 1}, "ab", [("", "too_long", "maxLength", "/maxLength", "maxLength 1 (length <= 1)")]),
    ("pattern", {"pattern": "^a"}, "ba", [("", "string_pattern_mismatch", "pattern", "/pattern",
                                           'pattern "^a" (a match anywhere in the string)')]),
    ("required", {"required": ["a", "b"]}, {"a": 1},
     [("/b", "missing_key", "required", "/required", 'required ["a", "b"] ("b" present)')]),
    ("additionalProperties false", {"properties": {"a": {}}, "additionalProperties": False}, {"a": 1, "c": 2},
     [("/c", "extra_forbidden", "additionalProperties", "/additionalProperties",
       "additionalProperties false (no property beyond those named)")]),
    ("additionalProperties schema", {"patternProperties": {"^x": {}}, "additionalProperties": {"type": "integer"}},
     {"xa": "s", "b": "s"}, [("/b", "int_type", "type", "/additionalProperties/type", 'type "integer"')]),
    ("propertyNames", {"propertyNames": {"maxLength": 2}}, {"ab": 1, "abc": 2},
     [("", "too_long", "maxLength", "/propertyNames/maxLength", "maxLength 2 (length <= 2)")]),
    ("maxProperties", {"maxProperties": 1}, {"a": 1, "b": 2},
     [("", "too_long", "maxProperties", "/maxProperties", "maxProperties 1 (at most 1 properties)")]),
    ("prefixItems and items false", {"prefixItems": [{"type": "string"}], "items": False}, ["a", 1],
     [("/1", "no_match", "items", "/items", "items false (no value)")]),
    ("prefixItems", {"prefixItems": [{}, {"type": "string"}]}, [1, 2],
     [("/1", "string_type", "type", "/prefixItems/1/type", 'type "string"')]),
    ("draft 7 additionalItems", {"$schema": DRAFT7, "items": [{}], "additionalItems": {"type": "integer"}},
     ["a", "b"], [("/1", "int_type", "type", "/additionalItems/type", 'type "integer"')]),
    ("minItems", {"minItems": 2}, [1], [("", "too_short", "minItems", "/minItems", "minItems 2 (at least 2 items)")]),
    ("uniqueItems by JSON equality", {"uniqueItems": True}, [1, 1.0],
     [("", "predicate_failed", "uniqueItems", "/uniqueItems", "uniqueItems true (no two items equal)")]),
    ("contains", {"contains": {"type": "string"}}, [1],
     [("", "predicate_failed", "contains", "/contains", "contains (at least 1 item matching contains; 0 do)")]),
    ("maxContains", {"contains": {"type": "string"}, "maxContains": 1}, ["a", "b"],
     [("", "predicate_failed", "maxContains", "/maxContains",
       "maxContains 1 (at most 1 items matching contains; 2 do)")]),
    ("dependentRequired", {"dependentRequired": {"a": ["b"]}}, {"a": 1},
     [("/b", "missing_key", "dependentRequired", "/dependentRequired/a",
       'dependentRequired {"a": ["b"]} ("b" present, as "a" is)')]),
    ("dependentSchemas", {"dependentSchemas": {"a": {"maxProperties": 1}}}, {"a": 1, "b": 2},
     [("", "too_long", "maxProperties", "/dependentSchemas/a/maxProperties",
       "maxProperties 1 (at most 1 properties)")]),
    ("not", {"not": {"type": "string"}}, "a",
     [("", "unexpected_match", "not", "/not", "not (no match with its schema)")]),
    ("anyOf", {"anyOf": [{"type": "string"}, {"minimum": 3}]}, 1,
     [("", "union_error", "anyOf", "/anyOf", "anyOf (at least one of 2 schemas; none matches)")]),
    ("oneOf with two matches", {"oneOf": [{"type": "string"}, {"maxLength": 3}]}, "ab",
     [("", "union_error", "oneOf", "/oneOf", "oneOf (exactly one of 2 schemas; 2 match)")]),
    ("allOf reports each member", {"allOf": [{"minLength": 3}, {"maxLength": 1}]}, "ab",
     [("", "too_short", "minLength", "/allOf/0/minLength", "minLength 3 (length >= 3)"),
      ("", "too_long", "maxLength", "/allOf/1/maxLength", "maxLength 1 (length <= 1)")]),
    ("if then", {"if": {"type": "string"}, "then": {"minLength": 3}, "else": {"minimum": 3}}, "a",
     [("", "too_short", "minLength", "/then/minLength", "minLength 3 (length >= 3)")]),
    ("if else", {"if": {"type": "string"}, "then": {"minLength": 3}, "else": {"minimum": 3}}, 1,
     [("", "greater_than_equal", "minimum", "/else/minimum", "minimum 3 (>= 3)")]),
    ("false property", {"properties": {"a": False}}, {"a": 1},
     [("/a", "no_match", "properties", "/properties/a", "properties/a false (no value)")]),
    ("$ref leads to the definition", {"$defs": {"name": {"type": "string", "minLength": 2}},
                                      "properties": {"a": {"$ref": "#/$defs/name"}}}, {"a": "b"},
     [("/a", "too_short", "minLength", "/$defs/name/minLength", "minLength 2 (length >= 2)")]),
    ("recursive $ref", {"$defs": {"node": {"type": "object", "properties": {"next": {"$ref": "#/$defs/node"},
                                                                            "v": {"type": "integer"}}}},
                        "$ref": "#/$defs/node"}, {"next": {"next": {"v": "x"}}},
     [("/next/next/v", "int_type", "type", "/$defs/node/properties/v/type", 'type "integer"')]),
    ("escaped pointers", {"properties": {"a/b": {"properties": {"c~d": {"type": "string"}}}}}, {"a/b": {"c~d": 1}},
     [("/a~1b/c~0d", "string_type", "type", "/properties/a~1b/properties/c~0d/type", 'type "string"')]),
    ("escaped pattern", {"patternProperties": {"^a/": {"type": "string"}}}, {"a/x": 1},
     [("/a~1x", "string_type", "type", "/patternProperties/^a~1/type", 'type "string"')]),
    ("unevaluatedProperties", {"properties": {"a": {}}, "allOf": [{"properties": {"b": {}}}],
                               "unevaluatedProperties": False}, {"a": 1, "b": 2, "c": 3},
     [("", "extra_forbidden", "unevaluatedProperties", "/unevaluatedProperties",
       "unevaluatedProperties false (no properties beyond those evaluated)")]),
    ("root false", False, 1, [("", "no_match", None, "", "false (no value)")]),
]


def errors_of(validator, document):
    with pytest.raises(t.ValidationError) as raised:
        validator.validate_json(json.dumps(document))
    return raised.value


@pytest.mark.parametrize(("schema", "document", "expected"), [row[1:] for row in ERRORS],
                         ids=[row[0] for row in ERRORS])
def test_errors_name_the_keyword_and_its_pointers(schema, document, expected):
    validator = t.from_json_schema(schema)
    error = errors_of(validator, document)
    assert [(item["pointer"], item["code"], item.get("keyword"), item["schema_pointer"], item["expected"])
            for item in error.errors] == expected
    for item in error.errors:
        assert item["pointer"] == "".join("/" + str(step).replace("~", "~0").replace("/", "~1")
                                          for step in item["path"])
        where = f"at {item['pointer']}: " if item["pointer"] else ""
        assert item["message"] == f"{where}expected {item['expected']}, got {item['value']} [{item['code']}]"
    # The Python value json.loads gives is explained alike.
    with pytest.raises(t.ValidationError) as raised:
        validator.validate(document)
    assert raised.value.errors == error.errors


@pytest.mark.parametrize(("document", "failing"), [
    ([1, "a"] + ["x"] * 3000, []),
    ([1, "a"] + ["x"] * 500 + [3] + ["x"] * 2000 + [None, "y", 4], [502, 2503, 2505]),
    (["b", 2] + ["x"] * 10 + [5], [0, 1, 12]),
    (["x"] * 2 + list(range(1500)), [0] + list(range(2, 1001))),
], ids=["members", "a few in a long tail", "in the prefix and the tail", "more than are listed"])
def test_the_failing_items_of_long_arrays_are_each_explained(document, failing):
    validator = t.from_json_schema({"prefixItems": [{"type": "integer"}, {"type": "string"}],
                                    "items": {"type": "string"}})
    if not failing:
        validator.validate(document)
        return
    with pytest.raises(t.ValidationError) as raised:
        validator.validate(document)
    assert [item["pointer"] for item in raised.value.errors] == [f"/{index}" for index in failing]
    assert {item["keyword"] for item in raised.value.errors} == {"type"}


def test_error_items_keep_the_walk_s_attributes_and_paths():
    schema = {"type": "object", "properties": {"a": {"type": "array", "items": {"type": "string", "minLength": 3}}},
              "required": ["b"], "additionalProperties": False}
    validator = t.from_json_schema(schema)
    error = errors_of(validator, {"a": ["x"], "c": 1})
    assert [(item["path"], item["code"]) for item in error.errors] == [
        (("a", 0), "too_short"), (("c",), "extra_forbidden"), (("b",), "missing_key")]
    assert str(error) == "\n".join([
        "3 validation errors:",
        "at /a/0: expected minLength 3 (length >= 3), got 'x' [too_short]",
        "at /c: expected additionalProperties false (no property beyond those named), got 'c' [extra_forbidden]",
        'at /b: expected required ["b"] ("b" present), got missing [missing_key]'])
    first = error.errors[0]
    assert (error.code, error.path, error.message, error.expected, error.value) == (
        first["code"], first["path"], first["message"], first["expected"], first["value"])
    assert json.loads(json.dumps(error.errors))[0]["schema_pointer"] == "/properties/a/items/minLength"
    copied = pickle.loads(pickle.dumps(error))
    assert (str(copied), copied.errors) == (str(error), error.errors)
    # fail_fast stops at the first; ensure and load raise the same error; a copy explains alike.
    with pytest.raises(t.ValidationError) as raised:
        validator.validate_json(json.dumps({"a": ["x"], "c": 1}), fail_fast=True)
    assert raised.value.errors == error.errors[:1]
    for call in (lambda: validator.ensure({"a": ["x"], "c": 1}),
                 lambda: validator.load(json.dumps({"a": ["x"], "c": 1})),
                 lambda: copy.copy(validator).validate({"a": ["x"], "c": 1})):
        with pytest.raises(t.ValidationError) as raised:
            call()
        assert raised.value.errors == error.errors


def test_values_json_cannot_hold_are_reported_by_the_walk_with_pointers():
    validator = t.from_json_schema({"type": "array"})
    with pytest.raises(t.ValidationError) as raised:
        validator.validate([1, b"x"])
    assert raised.value.errors and all("keyword" not in item for item in raised.value.errors)
    assert {item["pointer"] for item in raised.value.errors} <= {"", "/1"}


def test_deep_documents_are_explained_as_deep_as_the_walk_goes():
    validator = t.from_json_schema({"$defs": {"deep": {"type": "array", "items": {"$ref": "#/$defs/deep"}}},
                                    "$ref": "#/$defs/deep"})
    with pytest.raises(t.ValidationError) as raised:
        validator.validate_json("[" * 120 + "1" + "]" * 120)
    assert [(item["pointer"], item["schema_pointer"]) for item in raised.value.errors] == [
        ("/0" * 120, "/$defs/deep/type")]
    # Past the walk's limit on nested definitions the walk's own error is reported, located by a pointer.
    with pytest.raises(t.ValidationError) as raised:
        validator.validate_json("[" * 190 + "]" * 190)
    assert [(item["code"], item["pointer"]) for item in raised.value.errors] == [("recursion_limit", "/0" * 128)]


def test_other_validators_keep_their_errors():
    with pytest.raises(t.ValidationError) as raised:
        t.Validator({"a": list[int]}).validate({"a": [1, "x"]})
    assert raised.value.errors == ({"code": "int_type", "path": ("a", 1),
                                    "message": "at a[1]: expected int, got 'x' [int_type]",
                                    "expected": "int", "value": "'x'"},)


def reference_paths(reference, document):
    """The instance paths of the reference validator's errors and of the errors inside them."""
    found, work = set(), list(reference.iter_errors(document))
    while work:
        error = work.pop()
        found.add(tuple(error.absolute_path))
        work.extend(error.context)
    return found


def locates(item, paths):
    """Whether an error item's instance location is one the reference names. A missing key, an
    unexpected key or item, and a false schema the item answers to are located at the key or item;
    the reference places some of them at the object or array holding it."""
    path = tuple(item["path"])
    beside = item["code"] in ("missing_key", "extra_forbidden") or item["expected"].endswith("false (no value)")
    return path in paths or beside and path[:-1] in paths


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(schema=SCHEMAS, documents=st.lists(JSON_VALUE, min_size=1, max_size=6))
def test_generated_errors_are_failing_keywords_the_reference_locates(schema, documents):
    try:
        validator = t.from_json_schema(schema)
    except NotImplementedError:
        return
    reference = jsonschema.Draft202012Validator(schema)
    for document in documents:
        if reference.is_valid(document):
            continue
        with pytest.raises(t.ValidationError) as raised:
            validator.validate_json(json.dumps(document))
        items = raised.value.errors
        assert items and all("schema_pointer" in item and item["code"] != "validation_error" for item in items)
        paths = reference_paths(reference, document)
        assert all(locates(item, paths) for item in items), (schema, document, items, paths)


@pytest.mark.parametrize("row", [row for row in ERRORS if row[0] in (
    "minLength in an item", "additionalProperties schema", "prefixItems", "draft 7 additionalItems",
    "$ref leads to the definition", "recursive $ref", "escaped pointers", "escaped pattern",
    "allOf reports each member",
    "if then", "type")], ids=lambda row: row[0])
def test_instance_locations_agree_with_the_reference(row):
    _, schema, document, _ = row
    reference = jsonschema.validators.validator_for(schema, default=jsonschema.Draft202012Validator)(schema)
    expected = sorted("".join(f"/{str(s).replace('~', '~0').replace('/', '~1')}" for s in e.absolute_path)
                      for e in reference.iter_errors(document))
    assert sorted(item["pointer"] for item in errors_of(t.from_json_schema(schema), document).errors) == expected


def test_an_explainer_words_only_the_errors_of_non_members():
    calls = []

    def explainer(value, fail_fast):
        calls.append((value, fail_fast))
        return ValueError(f"not {value!r}")

    worded = t.Validator(int)._explained_by(explainer)
    assert worded == t.Validator(int) and worded.is_valid(1) and not worded.is_valid("a")
    assert worded.validate(1) is None and worded.validate_json("2") is None and calls == []
    with pytest.raises(ValueError, match="not 'a'"):
        worded.validate("a", fail_fast=True)
    with pytest.raises(ValueError, match="not 'b'"):
        worded.validate_json('"b"')
    assert calls == [("a", True), ("b", False)]
    with pytest.raises(TypeError, match="must return an exception"):
        t.Validator(int)._explained_by(lambda value, fail_fast: "text").validate("a")
    with pytest.raises(TypeError, match="must be callable"):
        t.Validator(int)._explained_by(3)
