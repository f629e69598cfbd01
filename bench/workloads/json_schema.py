"""JSON Schema documents read with from_json_schema against the JSON Schema
validators a user would pick: jsonschema-rs (Rust), fastjsonschema (generated
Python) and jsonschema (the reference implementation), each given the same
schema.

- an API-style record (nested objects, enums, patterns, optional fields,
  arrays), 10,000 records as one JSON document and as JSON Lines;
- a configuration-style schema whose parts are `$defs` joined by `$ref`s;
- the errors of an invalid record (validate_json, whose errors name the
  keyword and the pointers, against each peer's errors from orjson.loads);
- from bytes (is_valid_json against the peer's is_valid of orjson.loads, the
  fastest parse a peer can pair with), from Python values (is_valid against
  is_valid), and building the validator from the schema against each peer's
  compile step (jsonschema builds lazily, so its figure is construction only);
- building alone also on three larger schemas of the shapes real documents
  have: an object of 200 properties, an API description's components (50
  `$defs` that refer to one another) and enums of 100 values.
"""

import json

import fastjsonschema
import jsonschema
import jsonschema_rs
import orjson
from _workload import Workload

import tarnwick as t

ADDRESS = {
    "type": "object",
    "properties": {
        "street": {"type": "string", "minLength": 1},
        "city": {"type": "string"},
        "postcode": {"type": "string", "pattern": "^[0-9]{5}$"},
        "country": {"enum": ["DE", "FR", "GB", "NL", "US"]},
    },
    "required": ["street", "city", "country"],
    "additionalProperties": False,
}
RECORD = {
    "type": "object",
    "properties": {
        "id": {"type": "integer", "minimum": 1},
        "name": {"type": "string", "maxLength": 64},
        "email": {"type": "string", "pattern": "^[^@]+@[^@]+$"},
        "status": {"enum": ["active", "suspended", "deleted"]},
        "score": {"type": "number", "minimum": 0, "maximum": 100},
        "tags": {"type": "array", "items": {"type": "string"}, "maxItems": 10},
        "address": ADDRESS,
        "manager": {"type": ["integer", "null"]},
    },
    "required": ["id", "name", "status", "tags"],
    "additionalProperties": False,
}
API = {"$schema": "https://json-schema.org/draft/2020-12/schema", "type": "array", "items": RECORD}
COUNTRIES = ["DE", "FR", "GB", "NL", "US"]
records = [
    {"id": i + 1, "name": f"user {i}", "status": ["active", "suspended", "deleted"][i % 3],
     "tags": ["a", "b", "c"][: i % 4], "score": (i % 200) / 2}
    | ({"email": f"user{i}@example.com"} if i % 2 else {})
    | ({"address": {"street": f"{i} Main St", "city": "Springfield", "postcode": f"{i % 100000:05d}",
                    "country": COUNTRIES[i % 5]}} if i % 3 else {})
    | ({"manager": None if i % 5 else i} if i % 4 else {})
    for i in range(10_000)
]
DOCUMENT = json.dumps(records).encode()
LINES = [json.dumps(record).encode() for record in records]

CONFIG = {
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "type": "object",
    "$defs": {
        "port": {"type": "integer", "minimum": 1, "maximum": 65535},
        "duration": {"type": "string", "pattern": "^[0-9]+(ms|s|m|h)$"},
        "host": {"type": "string", "minLength": 1, "maxLength": 253},
        "tls": {"type": "object", "properties": {"cert": {"type": "string"}, "key": {"type": "string"},
                                                 "minVersion": {"enum": ["1.2", "1.3"]}},
                "required": ["cert", "key"], "additionalProperties": False},
        "upstream": {"type": "object", "properties": {
            "host": {"$ref": "#/$defs/host"}, "port": {"$ref": "#/$defs/port"},
            "weight": {"type": "integer", "minimum": 0}, "timeout": {"$ref": "#/$defs/duration"}},
            "required": ["host", "port"], "additionalProperties": False},
        "route": {"type": "object", "properties": {
            "path": {"type": "string", "pattern": "^/"},
            "methods": {"type": "array", "items": {"enum": ["GET", "POST", "PUT", "DELETE", "PATCH"]}},
            "upstreams": {"type": "array", "items": {"$ref": "#/$defs/upstream"}, "minItems": 1},
            "retries": {"type": "integer", "minimum": 0, "maximum": 10},
            "timeout": {"$ref": "#/$defs/duration"},
            "headers": {"type": "object", "additionalProperties": {"type": "string"}}},
            "required": ["path", "upstreams"], "additionalProperties": False},
        "listener": {"type": "object", "properties": {
            "name": {"type": "string"}, "port": {"$ref": "#/$defs/port"}, "tls": {"$ref": "#/$defs/tls"},
            "routes": {"type": "array", "items": {"$ref": "#/$defs/route"}}},
            "required": ["name", "port", "routes"], "additionalProperties": False},
    },
    "properties": {
        "version": {"const": 2},
        "listeners": {"type": "array", "items": {"$ref": "#/$defs/listener"}},
        "logging": {"type": "object", "properties": {"level": {"enum": ["debug", "info", "warn", "error"]},
                                                     "file": {"type": "string"}}},
    },
    "required": ["version", "listeners"],
    "additionalProperties": False,
}
config = {
    "version": 2,
    "logging": {"level": "info"},
    "listeners": [
        {"name": f"listener{l}", "port": 8000 + l,
         **({"tls": {"cert": "/c.pem", "key": "/k.pem", "minVersion": "1.3"}} if l % 2 else {}),
         "routes": [{"path": f"/api/v{r}", "methods": ["GET", "POST"], "retries": r % 5, "timeout": "30s",
                     "headers": {"x-route": str(r)},
                     "upstreams": [{"host": f"backend{u}.internal", "port": 9000 + u, "weight": u,
                                    "timeout": "5s"} for u in range(3)]} for r in range(50)]}
        for l in range(20)
    ],
}
CONFIG_DOCUMENT = json.dumps(config).encode()


KINDS = [{"type": "string", "maxLength": 80}, {"type": "integer", "minimum": 0, "maximum": 1_000_000},
         {"type": "number", "exclusiveMinimum": 0}, {"type": "boolean"},
         {"type": "array", "items": {"type": "string"}, "maxItems": 20},
         {"enum": ["low", "medium", "high"]}, {"type": "string", "pattern": "^[a-z][a-z0-9_]*$"},
         {"type": ["string", "null"]}]
WIDE = {"$schema": "https://json-schema.org/draft/2020-12/schema", "type": "object",
        "properties": {f"field_{i}": KINDS[i % len(KINDS)] for i in range(200)},
        "required": [f"field_{i}" for i in range(0, 200, 4)], "additionalProperties": False}


def component(i):
    """One of 50 component schemas: fields of its own and references to the ones before it
    (to the one just before within runs of ten, and to one of the first five: references are
    built in place, so a component reached along many paths is built once per path)."""
    fields = {"id": {"$ref": "#/$defs/Identifier"}, "name": {"type": "string", "minLength": 1, "maxLength": 120},
              "created": {"$ref": "#/$defs/Timestamp"}, "labels": {"type": "object",
                                                                  "additionalProperties": {"type": "string"}},
              "state": {"enum": ["draft", "active", "retired"]}, f"count_{i}": {"type": "integer", "minimum": 0}}
    if i > 5:
        fields["parent"] = {"$ref": f"#/$defs/Component{i % 5 + 1}"}
    if i % 10 != 1:
        fields["related"] = {"type": "array", "items": {"$ref": f"#/$defs/Component{i - 1}"}, "maxItems": 50}
    if i % 5 == 0:
        fields["variant"] = {"oneOf": [{"$ref": "#/$defs/Identifier"}, {"type": "integer"}]}
    return {"type": "object", "properties": fields, "required": ["id", "name"], "additionalProperties": False}


COMPONENTS = {"$schema": "https://json-schema.org/draft/2020-12/schema",
              "$defs": {"Identifier": {"type": "string", "pattern": "^[A-Z]{3}-[0-9]{6}$"},
                        "Timestamp": {"type": "string", "minLength": 20, "maxLength": 35},
                        **{f"Component{i}": component(i) for i in range(1, 49)}},
              "type": "object", "properties": {"items": {"type": "array", "items": {"anyOf": [
                  {"$ref": f"#/$defs/Component{i}"} for i in range(10, 49, 10)]}},
                                               "next": {"type": ["string", "null"]}},
              "required": ["items"]}
ENUMS = {"$schema": "https://json-schema.org/draft/2020-12/schema", "type": "object",
         "properties": {"country": {"enum": [f"C{i:03d}" for i in range(100)]},
                        "code": {"enum": list(range(100))},
                        "currency": {"type": "string", "enum": [f"X{i:02d}Y" for i in range(100)]},
                        "units": {"type": "array", "items": {"enum": [f"unit-{i}" for i in range(100)]}}},
         "required": ["country", "code"]}
LARGER = {"an object of 200 properties": WIDE, "50 components with $refs": COMPONENTS,
          "enums of 100 values": ENUMS}


def peers_for(schema):
    rs = jsonschema_rs.validator_for(schema)
    fast = fastjsonschema.compile(schema)
    reference = jsonschema.Draft202012Validator(schema)

    def fast_is_valid(value):
        try:
            fast(value)
        except fastjsonschema.JsonSchemaValueException:
            return False
        return True

    return rs, fast_is_valid, reference


api = t.from_json_schema(API)
record = t.from_json_schema(RECORD)
configured = t.from_json_schema(CONFIG)
api_rs, api_fast, api_reference = peers_for(API)
record_fast_raw = fastjsonschema.compile(RECORD)
record_rs, record_fast, record_reference = peers_for(RECORD)
config_rs, config_fast, config_reference = peers_for(CONFIG)
for ours, rs, fast, reference, value, text in [
        (api, api_rs, api_fast, api_reference, records, DOCUMENT),
        (configured, config_rs, config_fast, config_reference, config, CONFIG_DOCUMENT)]:
    assert ours.is_valid_json(text) and ours.is_valid(value) and rs.is_valid(value) and fast(value)
    assert reference.is_valid(value)
bad = dict(records[1], address={"street": "", "city": "x", "country": "XX"})
assert not api.is_valid([bad]) and not api_rs.is_valid([bad]) and not api_fast([bad])


BAD_LINE = json.dumps(bad).encode()


def explained(validate, line):
    """The errors of an invalid record as the validator words them (tarnwick: keyword, pointers)."""
    try:
        validate(line)
    except (t.ValidationError, fastjsonschema.JsonSchemaValueException) as error:
        return getattr(error, "errors", error)
    raise AssertionError("the record is invalid")


def lines_with(check):
    return lambda: [check(line) for line in LINES]


WORKLOADS = [
    Workload(f"API records from bytes, one document ({len(DOCUMENT) / 1e6:.1f} MB)",
             lambda: api.is_valid_json(DOCUMENT), {
                 "jsonschema-rs (orjson.loads)": lambda: api_rs.is_valid(orjson.loads(DOCUMENT)),
                 "fastjsonschema (orjson.loads)": lambda: api_fast(orjson.loads(DOCUMENT)),
                 "jsonschema (orjson.loads)": lambda: api_reference.is_valid(orjson.loads(DOCUMENT)),
             }, per=10_000),
    Workload("API records from bytes, JSON Lines (10,000 lines)", lines_with(record.is_valid_json), {
        "jsonschema-rs (orjson.loads)": lines_with(lambda line: record_rs.is_valid(orjson.loads(line))),
        "fastjsonschema (orjson.loads)": lines_with(lambda line: record_fast(orjson.loads(line))),
        "jsonschema (orjson.loads)": lines_with(lambda line: record_reference.is_valid(orjson.loads(line))),
    }, per=10_000),
    Workload("API records from Python values (10,000)", lambda: api.is_valid(records), {
        "jsonschema-rs": lambda: api_rs.is_valid(records),
        "fastjsonschema": lambda: api_fast(records),
        "jsonschema": lambda: api_reference.is_valid(records),
    }, per=10_000),
    Workload(f"configuration with $refs from bytes ({len(CONFIG_DOCUMENT) / 1e3:.0f} kB)",
             lambda: configured.is_valid_json(CONFIG_DOCUMENT), {
                 "jsonschema-rs (orjson.loads)": lambda: config_rs.is_valid(orjson.loads(CONFIG_DOCUMENT)),
                 "fastjsonschema (orjson.loads)": lambda: config_fast(orjson.loads(CONFIG_DOCUMENT)),
                 "jsonschema (orjson.loads)": lambda: config_reference.is_valid(orjson.loads(CONFIG_DOCUMENT)),
             }),
    Workload("configuration with $refs from Python values", lambda: configured.is_valid(config), {
        "jsonschema-rs": lambda: config_rs.is_valid(config),
        "fastjsonschema": lambda: config_fast(config),
        "jsonschema": lambda: config_reference.is_valid(config),
    }),
    Workload("errors of an invalid API record, from bytes", lambda: explained(record.validate_json, BAD_LINE), {
        "jsonschema-rs iter_errors (orjson.loads)": lambda: list(record_rs.iter_errors(orjson.loads(BAD_LINE))),
        "fastjsonschema, first error (orjson.loads)": lambda: explained(record_fast_raw, orjson.loads(BAD_LINE)),
        "jsonschema iter_errors (orjson.loads)": lambda: list(record_reference.iter_errors(orjson.loads(BAD_LINE))),
    }),
    Workload("build the API schema's validator", lambda: t.from_json_schema(API), {
        "jsonschema-rs validator_for": lambda: jsonschema_rs.validator_for(API),
        "fastjsonschema.compile": lambda: fastjsonschema.compile(API),
        "jsonschema (construction)": lambda: jsonschema.Draft202012Validator(API),
    }),
    Workload("build the configuration schema's validator", lambda: t.from_json_schema(CONFIG), {
        "jsonschema-rs validator_for": lambda: jsonschema_rs.validator_for(CONFIG),
        "fastjsonschema.compile": lambda: fastjsonschema.compile(CONFIG),
        "jsonschema (construction)": lambda: jsonschema.Draft202012Validator(CONFIG),
    }),
    *(Workload(f"build the validator of {title}", lambda schema=schema: t.from_json_schema(schema), {
        "jsonschema-rs validator_for": lambda schema=schema: jsonschema_rs.validator_for(schema),
        "fastjsonschema.compile": lambda schema=schema: fastjsonschema.compile(schema),
        "jsonschema (construction)": lambda schema=schema: jsonschema.Draft202012Validator(schema),
    }) for title, schema in LARGER.items()),
]
