"""Validator.json_schema(): the exported document against is_valid_json.

The differential test runs every schema of the table through the `jsonschema`
package on generated documents and on a few fixed ones, and requires the same
answer as `is_valid_json`. JSON Schema compares numbers by value, so numbers
with an integral value written with a fraction (1.0, 2e3) are the one
documented difference: the generators never write them.
"""

import dataclasses
import enum
import json
import math
import numbers
import re
import shutil
import subprocess
from typing import Annotated, Any, Literal, NamedTuple, Protocol, TypedDict, runtime_checkable

import jsonschema
import pytest
from annotated_types import Ge, Gt, Le, Lt, MaxLen, MinLen, MultipleOf, Predicate
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import tarnwick as t


@dataclasses.dataclass
class Point:
    x: int
    y: int


class Colour(enum.Enum):
    RED = "red"


class Pair(NamedTuple):
    a: int
    b: str


class Movie(TypedDict, total=False):
    title: str
    year: int


@runtime_checkable
class HasName(Protocol):
    name: str


class Base:
    pass


Tree = t.recursive(lambda tree: {"value": int, "children?": list[tree]})
JsonValue = t.recursive(lambda j: None | int | str | list[j] | dict[str, j])

# (id, schema, documents the table pins down: each row has a member and a
# non-member among them, so a row whose export accepts or refuses everything
# cannot pass).
SCHEMAS = [
    ("anything", t.anything, ["1", "null"]),
    ("nothing", t.nothing, ["1", "null"]),
    ("none", None, ["null", "0"]),
    ("bool", bool, ["true", "1"]),
    ("int", int, ["3", "true", "0.5", '"3"']),
    ("big int", int, ["123456789012345678901234567890", "-0.5"]),
    ("float", float, ["0.5", "1", "-1.25e-7"]),
    ("str", str, ['"x"', "1"]),
    ("bytes", bytes, ['"x"', "1"]),
    ("literal str", Literal["a", "b"], ['"a"', '"c"']),
    ("literal int", Literal[1, 2], ["1", "true", "3"]),
    ("literal bool", Literal[True], ["true", "1"]),
    ("literal none and fraction", Literal[None, 0.5], ["null", "0.5", "0.25"]),
    ("enum literal", Literal[Colour.RED], ['"red"', "null"]),
    ("list", list[int], ["[1, 2]", "[]", '["a"]', "{}"]),
    ("fixed list", [int, str], ['[1, "a"]', "[1]", '[1, "a", 2]']),
    ("list with prefix", Annotated[list[Any], MinLen(1)], ["[1]", "[]"]),
    ("tuple", tuple[int, ...], ["[1]", "[]"]),
    ("set", set[int], ["[1]", "[]"]),
    ("record", {"a": int, "b?": str}, ['{"a": 1}', '{"a": 1, "b": "x"}', '{"b": "x"}', '{"a": 1, "c": 2}']),
    ("empty record", {}, ["{}", '{"a": 1}']),
    ("mapping", dict[str, float], ['{"a": 0.5}', '{"a": 1}', "{}"]),
    ("literal-key mapping", dict[Literal["x", "y"], int], ['{"x": 1}', '{"z": 1}', '{"x": "s"}']),
    ("int-key mapping", dict[int, str], ["{}", '{"1": "a"}']),
    ("dict", dict, ['{"a": [1]}', "[]"]),
    ("typed dict", Movie, ['{"title": "x"}', '{"year": "x"}', '{"other": 1}']),
    ("nested record", {"name": str, "tags": list[str], "meta?": dict[str, int]},
     ['{"name": "n", "tags": []}', '{"name": "n", "tags": [1]}', '{"name": "n"}']),
    ("union", int | str | None, ["1", '"a"', "null", "0.5"]),
    ("union of records", t.Validator({"kind": Literal["a"], "x": int}) | {"kind": Literal["b"], "y": str},
     ['{"kind": "a", "x": 1}', '{"kind": "b", "x": 1}']),
    ("intersection", t.intersection(Annotated[int, Gt(0)], Annotated[int, Lt(10)]), ["5", "10", "true", "false"]),
    ("complement", t.complement(int), ["1", '"a"', "true", "0.5"]),
    ("complement of record", t.complement({"a": int}), ['{"a": 1}', '{"a": "x"}', "1"]),
    ("dataclass", Point, ['{"x": 1, "y": 2}', "null"]),
    ("named tuple", Pair, ['[1, "a"]']),
    ("enum", Colour, ['"red"']),
    ("plain class", Base, ["{}"]),
    ("object class", object, ["{}", "1"]),
    ("int bounds", Annotated[int, Ge(-2), Lt(3)], ["-2", "2", "3", "true", "false", "-3"]),
    ("float bounds", Annotated[float, Gt(0.5), Le(2.5)], ["0.75", "0.5", "2.5", "2.75"]),
    ("big bound", Annotated[int, Gt(2**70)], [str(2**70 + 1), str(2**70)]),
    ("infinite bound", Annotated[float, Lt(math.inf)], ["0.5", "true"]),
    ("multiple of", Annotated[int, MultipleOf(3)], ["9", "10", "false", "true", "-6"]),
    ("multiple of one", Annotated[int, MultipleOf(1)], ["true", "7", "0.5"]),
    ("string length", Annotated[str, MinLen(2), MaxLen(3)], ['"ab"', '"a"', '"abcd"', '"\\ud83d\\ude00x"']),
    ("list length", Annotated[list[int], MaxLen(2)], ["[1, 2]", "[1, 2, 3]"]),
    ("record length", Annotated[dict[str, int], MinLen(1)], ['{"a": 1}', "{}"]),
    ("pattern", Annotated[str, re.compile(r"[a-z]+\d*")], ['"abc12"', '"Abc"', '"abc\\n"', '"ab\\u0660"']),
    ("pattern alternation", Annotated[str, re.compile("ab|cd+")], ['"ab"', '"cddd"', '"abcd"']),
    ("pattern ignore case", Annotated[str, re.compile("stra(ss|\u00df)e", re.I)], ['"STRASSE"', '"stra\\u1e9ee"', '"strase"']),
    ("pattern unicode word", Annotated[str, re.compile(r"\w+\b.?")], ['"\\u00e9t\\u00e9!"', '"!"', '"a b"']),
    ("pattern dot", Annotated[str, re.compile("a.c")], ['"abc"', '"a\\nc"', '"a\\ud83d\\ude00c"']),
    ("pattern dot all", Annotated[str, re.compile("a.c", re.S)], ['"a\\nc"', '"ac"']),
    ("pattern lines", Annotated[str, re.compile("(?m)^a$\\n^b$")], ['"a\\nb"', '"a\\nc"']),
    ("pattern counted", Annotated[str, re.compile("x{2,3}y{2,}z?")], ['"xxyy"', '"xyy"', '"xxxyyyz"']),
    ("pattern and length", Annotated[str, MinLen(2), re.compile(r"\d+")], ['"12"', '"1"', '"1a"']),
    ("pattern in union", None | Annotated[str, re.compile("[0-9a-f]{4}")], ["null", '"beef"', '"BEEF"']),
    ("recursive record", Tree, ['{"value": 1, "children": [{"value": 2}]}', '{"value": 1, "children": [{}]}']),
    ("recursive json", JsonValue, ['{"a": [1, null, "x", {"b": true}]}', '{"a": [0.5]}']),
    ("list of unions", list[int | None], ["[1, null]", '[1, "a"]']),
    ("optional nested", {"a?": {"b": Literal[1]}}, ['{"a": {"b": 1}}', '{"a": {"b": 2}}', "{}"]),
]

# Documents hit the table's keys, literals and patterns often enough to pass
# and to fail. Floats never have an integral value (see the module docstring).
KEYS = st.sampled_from(["a", "b", "c", "x", "y", "z", "name", "tags", "meta", "kind", "value", "children",
                        "title", "year", "1", "", "\u00e9"])
TEXTS = st.one_of(
    st.sampled_from(["a", "b", "ab", "abc", "abc12", "cdd", "red", "beef", "xxyy", "STRASSE", "a\nb", "12", "x"]),
    st.text(alphabet="abcdxyzAB019_ \n\u00e9\u0660\u00df!", max_size=6),
    st.text(max_size=4),
)
NUMBERS = st.one_of(
    st.integers(-12, 12),
    st.integers(-(2**80), 2**80),
    st.floats(allow_nan=False, allow_infinity=False).filter(lambda f: not f.is_integer()),
    st.sampled_from([0.5, 0.75, 2.5, -1.25, 2.75]),
)
SCALARS = st.one_of(st.none(), st.booleans(), NUMBERS, TEXTS)
VALUES = st.recursive(
    SCALARS,
    lambda children: st.one_of(st.lists(children, max_size=4), st.dictionaries(KEYS, children, max_size=4)),
    max_leaves=12,
)
DOCUMENTS = st.builds(lambda value, ascii_only: json.dumps(value, ensure_ascii=ascii_only), VALUES, st.booleans())

_checkers: dict[str, jsonschema.Draft202012Validator] = {}


def checker(name, validator):
    if name not in _checkers:
        document = validator.json_schema()
        jsonschema.Draft202012Validator.check_schema(document)
        _checkers[name] = jsonschema.Draft202012Validator(document)
    return _checkers[name]


def agree(name, validator, document):
    expected = validator.is_valid_json(document)
    assert checker(name, validator).is_valid(json.loads(document)) == expected, (document, validator.json_schema())
    return expected


@pytest.mark.parametrize(("name", "schema", "documents"), SCHEMAS, ids=[row[0] for row in SCHEMAS])
def test_fixed_documents_agree(name, schema, documents):
    validator = t.Validator(schema)
    answers = {agree(name, validator, document) for document in documents}
    exported = validator.json_schema()
    if exported in ({"$schema": exported["$schema"]}, {"$schema": exported["$schema"], "not": {}}):
        assert len(answers) == 1  # rows that accept every document or none
    else:
        assert answers == {True, False}, "each row's documents hold a member and a non-member"


@pytest.mark.parametrize(("name", "schema", "documents"), SCHEMAS, ids=[row[0] for row in SCHEMAS])
@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(document=DOCUMENTS)
def test_generated_documents_agree(name, schema, documents, document):
    agree(name, t.Validator(schema), document)


def test_the_table_covers_every_node_kind_that_can_be_built():
    texts = " ".join(repr(t.Validator(schema)) for _, schema, _ in SCHEMAS)
    for spelling in ["anything", "nothing", "None", "bool", "int", "float", "str", "bytes", "Literal[",
                     "list[", "tuple[", "set[", "dict[", " | ", "intersection(", "complement(", "Annotated[",
                     "Point", "Colour"]:
        assert spelling in texts, spelling


def test_documented_difference_integral_numbers_with_a_fraction():
    # JSON Schema reads 1.0 as the integer 1; is_valid_json reads it as a float.
    int_export = jsonschema.Draft202012Validator(t.Validator(int).json_schema())
    float_export = jsonschema.Draft202012Validator(t.Validator(float).json_schema())
    assert not t.Validator(int).is_valid_json("1.0") and int_export.is_valid(1.0)
    assert t.Validator(float).is_valid_json("1.0") and not float_export.is_valid(1.0)


def test_recursion_goes_to_defs_with_refs():
    exported = Tree.json_schema()
    assert exported["$schema"] == "https://json-schema.org/draft/2020-12/schema"
    (name,) = exported["$defs"]
    assert exported["$ref"] == f"#/$defs/{name}"
    children = exported["$defs"][name]["properties"]["children"]
    assert children == {"type": "array", "items": {"$ref": f"#/$defs/{name}"}}
    json.dumps(exported)  # plain JSON data


def test_keyword_forms():
    assert t.Validator({"a": int, "b?": str}).json_schema()["required"] == ["a"]
    assert t.Validator({"a": int}).json_schema()["additionalProperties"] is False
    assert t.Validator(Literal["a", "b"]).json_schema()["enum"] == ["a", "b"]
    fixed = t.Validator([int, str]).json_schema()
    assert (fixed["minItems"], fixed["maxItems"], len(fixed["prefixItems"])) == (2, 2, 2)
    bounded = t.Validator(Annotated[float, Ge(0.5), Lt(2)]).json_schema()
    assert (bounded["minimum"], bounded["exclusiveMaximum"]) == (0.5, 2)
    assert t.Validator(Annotated[int, MultipleOf(-4)]).json_schema()["anyOf"][-1]["multipleOf"] == 4


def test_patterns_are_anchored_ecma_262_texts():
    pattern = t.Validator(Annotated[str, re.compile("a.c")]).json_schema()["pattern"]
    assert pattern == "^(?:a[\\u0000-\\u0009\\u000b-\\ud7ff\\ue000-\U0010ffff]c)(?![\\s\\S])"


def predicate(value):
    return True


@pytest.mark.parametrize(
    ("schema", "node", "reason"),
    [
        (Annotated[int, Predicate(predicate)], "the predicate", "runs Python code"),
        (Annotated[float, MultipleOf(0.5)], "the divisor 0.5", "only an int divisor"),
        (Annotated[int, Gt(__import__("decimal").Decimal("1.5"))], "the bound Decimal('1.5')", "bounds are numbers"),
        (Literal[1.0], "the literal 1.0", "does not tell 1.0 from 1"),
        (HasName, "HasName", "metaclass decides isinstance"),
        (numbers.Number, "Number", "metaclass decides isinstance"),
        (list[Annotated[str, type("Marker", (), {"pattern": "(?-u:\\xff)", "flags": 0})()]],
         'the pattern "(?-u:\\xff)"', "raw bytes"),
        (int | Annotated[int, Predicate(predicate)], "the predicate", "runs Python code"),
    ],
)
def test_nodes_without_an_exact_form_are_refused(schema, node, reason):
    with pytest.raises(ValueError, match="has no exact JSON Schema form") as raised:
        t.Validator(schema).json_schema()
    assert node in str(raised.value) and reason in str(raised.value)


def test_an_empty_member_makes_an_intersection_empty_before_any_refusal():
    assert t.Validator(Point).json_schema()["not"] == {}
    # The other member names a definition with no exact form: the export
    # never refers to it, so neither refuses nor lists it.
    unexportable = t.recursive(lambda x: int | Annotated[list[x], Predicate(predicate)])
    for schema in (t.complement(unexportable), {"a": unexportable}):
        assert t.Validator(t.intersection(schema, Base)).json_schema() == {
            "$schema": "https://json-schema.org/draft/2020-12/schema",
            "not": {},
        }


ECMA_PATTERNS = [r"[a-z]+\d*", "ab|cd+", "(?i)stra(ss|\u00df)e", r"\w+\b.?", "a.c", "(?s)a.c", "(?m)^a$\n^b$",
                 "x{2,3}y{2,}z?", "[0-9a-f]{4}", r"\Bx", "", "[^a]", "\U0001f600+[\U0001f600-\U0001f64f]", r"\s*\S"]
ECMA_TEXTS = ["abc12", "Abc", "abc\n", "ab", "cddd", "STRASSE", "stra\u00dfe", "\u00e9t\u00e9!", "a\nc", "a\nb",
              "xxyy", "beef", "ax", "", "b", "\U0001f600\U0001f600\U0001f64f", "\u00a0x", " \u2028y", "\ufeffz", "\x1cq"]


@pytest.mark.skipif(shutil.which("node") is None, reason="needs node to run ECMA-262 regular expressions")
def test_exported_patterns_mean_the_same_under_an_ecma_262_engine():
    patterns = {p: t.Validator(Annotated[str, re.compile(p)]).json_schema()["pattern"] for p in ECMA_PATTERNS}
    script = (
        "const [patterns, texts] = JSON.parse(process.argv[1]);"
        "console.log(JSON.stringify(patterns.map(p => texts.map(s => new RegExp(p, 'u').test(s)))));"
    )
    run = subprocess.run(["node", "-e", script, json.dumps([list(patterns.values()), ECMA_TEXTS])],
                         capture_output=True, text=True, check=True)
    ecma = json.loads(run.stdout)
    for (pattern, _), answers in zip(patterns.items(), ecma):
        validator = t.Validator(Annotated[str, re.compile(pattern)])
        assert answers == [validator.is_valid(text) for text in ECMA_TEXTS], pattern
