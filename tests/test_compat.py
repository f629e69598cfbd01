"""`tarnwick compat OLD NEW`: verdicts, witnesses and exit status for typical schema changes."""

import json
import subprocess
import sys

import pytest

from tarnwick import Validator, cli

SCHEMAS = """
import enum
import re
from typing import Annotated, Literal, TypedDict, NotRequired
from annotated_types import Ge, Le, MaxLen, Predicate
import tarnwick

user = {"name": str, "age": int}
user_with_email = {"name": str, "age": int, "email": str}
user_with_optional_email = {"name": str, "age": int, "email?": str}
user_open = tarnwick.Validator({"name": str, "age": int}).open()

class Event(TypedDict):
    kind: str
    count: int

class EventWithSource(TypedDict):
    kind: str
    count: int
    source: NotRequired[str]

age = int
age_or_null = int | None
status = Literal["draft", "published", "archived"]
status_without_archived = Literal["draft", "published"]

class Color(enum.Enum):
    RED = "red"
    GREEN = "green"
    BLUE = "blue"

red_or_green = Literal[Color.RED, Color.GREEN]
quantity = Annotated[int, Ge(0), Le(1000)]
quantity_positive = Annotated[int, Ge(1), Le(1000)]
sku = Annotated[str, re.compile("[A-Z]+-[0-9]+")]
sku_three_digits = Annotated[str, re.compile("[A-Z]+-[0-9]{3}")]
points = tuple[int, bytes]
points_text = tuple[int, str]
large = Annotated[int, Predicate(lambda x: x > 1000)]
anything_goes = Annotated[int, Predicate(lambda x: True)]
small = Annotated[int, Predicate(lambda x: x < 5)]
at_least_five = Annotated[int, Ge(5)]

class Plain:
    pass
"""


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    (tmp_path / "compat_schemas.py").write_text(SCHEMAS)
    monkeypatch.chdir(tmp_path)
    monkeypatch.syspath_prepend(str(tmp_path))
    return tmp_path


def run(capsys, *argv):
    status = cli.main(["compat", *argv])
    captured = capsys.readouterr()
    return status, captured.out, captured.err


def compat_json(capsys, old, new, mode="backward"):
    status, out, _ = run(capsys, f"compat_schemas:{old}", f"compat_schemas:{new}", "--mode", mode, "--format", "json")
    return status, json.loads(out)


# (old, new, mode, exit status, witness per failing direction)
TYPICAL_CHANGES = [
    ("user", "user_with_email", "backward", 1, {"backward": {"name": "", "age": 0}}),  # a field added as required
    ("user", "user_with_optional_email", "backward", 0, {}),  # a field added as optional
    ("user", "user_with_optional_email", "forward", 1, {"forward": {"name": "", "age": 0, "email": ""}}),
    # A TypedDict admits undeclared keys, so old data may hold "source" with any value.
    ("Event", "EventWithSource", "full", 1, {"backward": {"kind": "", "count": 0, "source": 0}}),
    ("age", "age_or_null", "backward", 0, {}),  # a type widened
    ("age", "age_or_null", "forward", 1, {"forward": None}),
    ("age", "age_or_null", "full", 1, {"forward": None}),
    ("status", "status_without_archived", "backward", 1, {"backward": "archived"}),  # an enum value removed
    ("quantity", "quantity_positive", "backward", 1, {"backward": 0}),  # a bound tightened: the old bound
    ("sku", "sku_three_digits", "backward", 1, {"backward": "A-0"}),  # a pattern changed: a shortest word
    ("user_open", "user", "backward", 1, {"backward": {"name": "", "age": 0, "extra": 0}}),  # closed to extra keys
    ("user", "user_open", "full", 1, {"forward": {"name": "", "age": 0, "extra": 0}}),
    ("user", "user", "full", 0, {}),
]


@pytest.mark.parametrize(("old", "new", "mode", "status", "witnesses"), TYPICAL_CHANGES)
def test_typical_changes(workdir, capsys, old, new, mode, status, witnesses):
    got_status, report = compat_json(capsys, old, new, mode)
    assert got_status == status
    assert report["verdict"] == {0: "compatible", 1: "breaking"}[status]
    assert report["mode"] == mode
    found = {d["direction"]: d["witness"] for d in report["directions"] if d["verdict"] == "breaking"}
    assert found == witnesses
    for direction, witness in found.items():  # every witness is checked
        import compat_schemas as s

        kept, keeping = (getattr(s, old), getattr(s, new)) if direction == "backward" else (getattr(s, new), getattr(s, old))
        assert Validator(kept).is_valid(witness) and not Validator(keeping).is_valid(witness)


def test_an_enum_member_removed_is_named(workdir, capsys):
    status, out, _ = run(capsys, "compat_schemas:Color", "compat_schemas:red_or_green")
    assert (status, out) == (1, "breaking\n  backward (every value OLD accepts, NEW accepts): OLD accepts, NEW rejects: <Color.BLUE: 'blue'>\n")


def test_text_report(workdir, capsys):
    assert run(capsys, "compat_schemas:user", "compat_schemas:user_with_optional_email") == (0, "compatible\n", "")
    status, out, _ = run(capsys, "compat_schemas:age", "compat_schemas:age_or_null", "--mode", "full")
    assert (status, out) == (1, "breaking\n  forward (every value NEW accepts, OLD accepts): NEW accepts, OLD rejects: null\n")
    # A witness that is no JSON value is shown as its repr.
    status, out, _ = run(capsys, "compat_schemas:points", "compat_schemas:points_text")
    assert (status, out) == (1, "breaking\n  backward (every value OLD accepts, NEW accepts): OLD accepts, NEW rejects: (0, b'')\n")
    status, report = compat_json(capsys, "points", "points_text")
    assert report["directions"][0]["witness_repr"] == "(0, b'')"


def test_undecided_names_the_reason(workdir, capsys):
    status, out, _ = run(capsys, "compat_schemas:large", "compat_schemas:at_least_five")
    assert status == 3
    assert out.startswith("undecided\n  backward") and "predicate" in out
    status, report = compat_json(capsys, "large", "at_least_five")
    assert (status, report["verdict"]) == (3, "undecided")
    assert "predicate" in report["directions"][0]["reason"]


def test_a_checked_witness_settles_an_undecided_relation(workdir, capsys):
    import compat_schemas as s

    assert Validator(s.anything_goes).relation_to(s.at_least_five) == "undecided"
    status, report = compat_json(capsys, "anything_goes", "at_least_five")
    assert (status, report["directions"][0]["witness"]) == (1, 0)


def test_breaking_without_a_buildable_witness(workdir, capsys):
    status, out, _ = run(capsys, "compat_schemas:Plain", "compat_schemas:age")
    assert status == 1 and "no witness value could be built" in out


@pytest.mark.parametrize(
    "argv",
    [
        ["compat_schemas:user"],
        ["compat_schemas:user", "compat_schemas:missing"],
        ["compat_schemas:user", "not_a_reference"],
        ["compat_schemas:user", "compat_schemas:user", "--mode", "sideways"],
    ],
)
def test_usage_errors_exit_2(workdir, capsys, argv):
    try:
        status = cli.main(["compat", *argv])
    except SystemExit as exit:  # argparse refuses the arguments themselves
        status = exit.code
    assert status == 2


JSON_SCHEMAS = {
    "user.json": {"type": "object", "properties": {"id": {"type": "integer"}, "name": {"type": "string"}}, "required": ["id"]},
    "user_closed.json": {
        "type": "object",
        "properties": {"id": {"type": "integer"}, "name": {"type": "string"}},
        "required": ["id"],
        "additionalProperties": False,
    },
    "user_name_required.json": {
        "type": "object",
        "properties": {"id": {"type": "integer"}, "name": {"type": "string"}},
        "required": ["id", "name"],
    },
    "tag.json": {"type": "string", "pattern": "^[a-z]+$"},
    "tag_two_letters.json": {"type": "string", "pattern": "^[a-z]{2,}$"},
    "color.json": {"enum": ["red", "green", "blue"]},
    "color_fewer.json": {"enum": ["red", "green"]},
    "not_scalar.json": {"not": {"type": ["string", "number", "boolean", "null", "array"]}},
    "object.json": {"type": "object"},
}


@pytest.mark.parametrize(
    ("old", "new", "status", "witness"),
    [
        ("user.json", "user_closed.json", 1, {"id": 0, "extra": None}),
        ("user.json", "user_name_required.json", 1, {"id": 0}),
        ("user_closed.json", "user.json", 0, None),
        ("tag.json", "tag_two_letters.json", 1, "a"),
        ("color.json", "color_fewer.json", 1, "blue"),
        # Only JSON values count: the complement of those types holds objects
        # alone, not bytes or tuples, which no JSON document gives.
        ("not_scalar.json", "object.json", 0, None),
    ],
)
def test_json_schema_files(workdir, capsys, old, new, status, witness):
    for name, document in JSON_SCHEMAS.items():
        (workdir / name).write_text(document if isinstance(document, str) else json.dumps(document))
    got_status, out, _ = run(capsys, old, new, "--format", "json")
    report = json.loads(out)
    assert got_status == status
    assert report["directions"][0].get("witness") == witness


def test_check_reads_a_json_schema_file_too(workdir, capsys):
    (workdir / "user.json").write_text(json.dumps(JSON_SCHEMAS["user_closed.json"]))
    (workdir / "doc.json").write_text('{"id": "x"}')
    (workdir / "users.jsonl").write_text('{"id": 1}\n{"name": 2, "a/b": 3}\n')
    assert cli.main(["check", "--no-progress", "user.json", "doc.json", "users.jsonl"]) == 1
    assert capsys.readouterr().out.splitlines() == [
        'doc.json: at /id: expected type "integer", got \'x\' [int_type]',
        "users.jsonl:2: at /name: expected type \"string\", got 2 [string_type]; "
        "at /a~1b: expected additionalProperties false (no property beyond those named), got 'a/b' [extra_forbidden]; "
        'at /id: expected required ["id"] ("id" present), got missing [missing_key]',
    ]
    assert cli.main(["check", "--no-progress", "--format", "json", "user.json", "users.jsonl"]) == 1
    records = [json.loads(line) for line in capsys.readouterr().out.splitlines()]
    assert [(r["pointer"], r["keyword"], r["schema_pointer"], r.get("value")) for r in records] == [
        ("/name", "type", "/properties/name/type", 2),
        ("/a~1b", "additionalProperties", "/additionalProperties", "a/b"),
        ("/id", "required", "/required", None),
    ]


def test_an_unreadable_json_schema_file_is_a_usage_error(workdir, capsys):
    (workdir / "broken.json").write_text("{not json")
    assert run(capsys, "broken.json", "missing.json")[0] == 2
    (workdir / "fine.json").write_text("{}")
    assert run(capsys, "fine.json", "missing.json")[0] == 2


def test_help_documents_modes_and_exit_status(workdir):
    done = subprocess.run([sys.executable, "-m", "tarnwick", "compat", "--help"], capture_output=True, text=True)
    assert done.returncode == 0
    text = " ".join(done.stdout.split())
    for phrase in ("backward", "forward", "full", "0 compatible, 1 breaking, 3 undecided, 2 usage error"):
        assert phrase in text


# A draft-4 schema without "$schema": its boolean exclusiveMinimum is invalid
# in the default draft, so only --draft 4 reads it.
DRAFT_4_ONLY = {"type": "integer", "minimum": 0, "exclusiveMinimum": True}


@pytest.mark.parametrize(
    ("argv", "status", "message"),
    [
        (["check", "--no-progress", "positive.json", "zero.json"], 2, "exclusiveMinimum"),
        (["check", "--no-progress", "--draft", "4", "positive.json", "zero.json"], 1,
         "zero.json: expected minimum 0 (> 0), got 0 [greater_than]"),
        (["check", "--no-progress", "--draft", "4", "compat_schemas:age", "zero.json"], 2, "--draft applies to a JSON Schema file"),
        (["compat", "--draft", "4", "positive.json", "natural.json"], 0, "compatible"),
        (["compat", "--draft", "4", "compat_schemas:age", "compat_schemas:age_or_null"], 2, "neither OLD nor NEW"),
    ],
)
def test_draft_reads_json_schema_files_that_name_none(workdir, capsys, argv, status, message):
    (workdir / "positive.json").write_text(json.dumps(DRAFT_4_ONLY))
    (workdir / "natural.json").write_text(json.dumps({"type": "integer", "minimum": 0}))
    (workdir / "zero.json").write_text("0")
    assert cli.main(argv) == status
    captured = capsys.readouterr()
    assert message in captured.out + captured.err
