"""from_json_schema(): JSON Schema documents read into validators.

The keyword table pins what each keyword means where JSON's data model and
Python's differ (numbers by value, booleans apart from integers, patterns by
search, lengths in code points); every row is checked on JSON text and on the
Python value json.loads gives, which must agree. The round trips run the
export's table both ways on generated documents.
"""

import json

import jsonschema
import pytest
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


def test_registry_serves_other_documents():
    registry = {"http://example.com/int.json": {"type": "integer"}}
    schema = {"items": {"$ref": "http://example.com/int.json"}}
    assert t.from_json_schema(schema, registry=registry).is_valid_json("[1, 2.0]")
    with pytest.raises(NotImplementedError, match=r"\$ref at #/items/\$ref: .*registry"):
        t.from_json_schema(schema)


@pytest.mark.parametrize(("schema", "keyword_and_pointer"), [
    ({"properties": {"a": {"$dynamicRef": "#x"}}}, r"\$dynamicRef at #/properties/a/\$dynamicRef"),
    ({"$schema": "https://json-schema.org/draft/2019-09/schema", "$recursiveRef": "#"}, r"\$recursiveRef at #/"),
    ({"allOf": [{}], "unevaluatedProperties": False}, "unevaluatedProperties at #/unevaluatedProperties"),
    ({"contains": {}, "unevaluatedItems": False}, "unevaluatedItems at #/unevaluatedItems"),
    ({"items": {"pattern": "a(?=b)"}}, "pattern at #/items/pattern: .*look-around"),
    ({"patternProperties": {"(a)\\1": {}}}, r"patternProperties at #/patternProperties/\(a\)\\1: .*back-references"),
    ({"$schema": "http://example.com/custom-meta"}, r"\$schema"),
])
def test_refusals_name_the_keyword_and_its_pointer(schema, keyword_and_pointer):
    with pytest.raises(NotImplementedError, match=keyword_and_pointer):
        t.from_json_schema(schema)


@pytest.mark.parametrize(("schema", "pointer"), [
    ({"properties": {"a": {"minLength": -1}}}, "minLength at #/properties/a/minLength"),
    ({"type": "integr"}, "type at #/type"),
    ({"anyOf": []}, "anyOf at #/anyOf"),
    ({"items": {"pattern": "(a"}}, "pattern at #/items/pattern"),
    ({"required": "a"}, "required at #/required"),
    ({"multipleOf": 0}, "multipleOf at #/multipleOf"),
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
