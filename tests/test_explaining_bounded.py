"""Explaining a non-member stays within the bounds of deciding it: on a
256 KiB thread it ends where the deciding walk does (at the nesting bound,
never in a native stack overflow), and its work is a constant factor of the
decision's, counted here as predicate calls, never as time."""

import json
from typing import Annotated, Literal

import annotated_types as at
import pytest

import tarnwick as t
from native_stack import finishes_on_a_small_stack

# Four records per definition: the 512-dispatch bound comes before the
# bound of 128 definition expansions.
DEEP_RECORDS = """
def deep_records():
    return recursive(lambda s: {"a": {"a": {"a": {"a": union(s, None)}}}})

def nested(depth):
    value = None
    for _ in range(depth):
        value = {"a": value}
    return value
"""

SMALL_STACK_CASES = {
    "past the nesting bound": """
def main():
    v, value = deep_records(), nested(600)
    assert not v.is_valid(value)
    for fail_fast in (False, True):
        try:
            v.validate(value, fail_fast=fail_fast)
        except tarnwick.ValidationError as error:
            assert error.errors[-1]["code"] == "recursion_limit", error.errors
        else:
            raise AssertionError("a value past the nesting bound was accepted")
""",
    # JSON documents nest at most 200 deep; 199 records and a failing leaf.
    "inside the bound": """
import json

def main():
    v = deep_records()
    v.validate(nested(300))
    for document in (json.dumps(nested(199)).replace("null", "1"),):
        assert not v.is_valid_json(document)
        try:
            v.validate_json(document)
        except tarnwick.ValidationError as error:
            assert len(error.errors[0]["path"]) >= 199, error.errors
        else:
            raise AssertionError("a failing document was accepted")
""",
}


@pytest.mark.parametrize("name", sorted(SMALL_STACK_CASES))
def test_explaining_finishes_on_a_small_stack(name):
    finishes_on_a_small_stack(DEEP_RECORDS + SMALL_STACK_CASES[name])


class Counter:
    """A predicate that passes and counts its calls."""

    def __init__(self):
        self.calls = 0

    def __call__(self, value):
        self.calls += 1
        return True


def chain_of_records(counter, depth, width):
    """Records nested `depth` deep (four per definition) over a list of
    `width` counted ints, with a failing field sorted after the list, so
    that deciding each level walks the whole list before it fails."""
    counted = Annotated[int, at.Predicate(counter)]
    bottom = {"items": list[counted], "z": int}
    v = t.recursive(lambda s: {"n": {"n": {"n": {"n": t.union(s, bottom)}}}})
    value = {"items": list(range(width)), "z": "x"}
    for _ in range(depth):
        value = {"n": value}
    return v, value


def json_text(value):
    return json.dumps(value)


@pytest.mark.parametrize("entry", ["validate", "validate_json"])
def test_explaining_nested_records_decides_each_level_once(entry):
    counter = Counter()
    depth = 196 if entry == "validate_json" else 300  # documents nest at most 200 deep
    v, value = chain_of_records(counter, depth=depth, width=500)
    decide, explain = {
        "validate": (v.is_valid, v.validate),
        "validate_json": (v.is_valid_json, v.validate_json),
    }[entry]
    argument = value if entry == "validate" else json_text(value)
    assert not decide(argument)
    decision = counter.calls
    assert decision == 500
    counter.calls = 0
    with pytest.raises(t.ValidationError) as raised:
        explain(argument)
    assert [(e["code"], len(e["path"])) for e in raised.value.errors] == [("int_type", depth + 1)]
    # One deciding pass and one explaining pass over the list (validate_json
    # decides natively first); re-deciding every level below each level
    # explained would call the predicate `depth` times as often.
    assert counter.calls <= 3 * decision


def nested_lists(depth, leaf=1):
    value = leaf
    for _ in range(depth):
        value = [value]
    return value


@pytest.mark.parametrize("entry", ["validate", "validate_json"])
@pytest.mark.parametrize("depth", [12, 16])
def test_intersection_members_sharing_a_part_explain_it_once(entry, depth):
    # Both list members reach `s` at every item, so explaining each member's
    # failure anew doubles the work and the errors at every level.
    counter = Counter()
    v = t.recursive(lambda s: t.intersection(Annotated[list, at.Predicate(counter)], list[s], list[s | str]))
    value = nested_lists(depth)
    explain = v.validate if entry == "validate" else v.validate_json
    with pytest.raises(t.ValidationError) as raised:
        explain(value if entry == "validate" else json_text(value))
    innermost = (0,) * depth
    assert sorted((e["code"], e["path"]) for e in raised.value.errors) == [
        ("list_type", innermost),
        ("union_error", innermost),
    ]
    # Each list of the value is explained once against the refined member.
    assert counter.calls <= depth


def test_explanations_shared_by_union_branches_keep_their_errors():
    # Each member's union reports its deepest branch, whose part the other
    # member explained first: both are reported, each once.
    v = t.recursive(lambda s: t.intersection(list[s | bytes], list[s | str]) | int)
    with pytest.raises(t.ValidationError) as raised:
        v.validate(nested_lists(12, leaf=1.5))
    assert sorted((e["code"], e["path"], e["expected"]) for e in raised.value.errors) == [
        ("union_error", (0,) * 12, "one of: bytes, int, intersection"),
        ("union_error", (0,) * 12, "one of: str, int, intersection"),
    ]


def test_tagged_records_sharing_a_recursive_field_explain_it_once():
    # Every member of the union explains the field "c" of a record that
    # failed, so without the memo each level would double the work.
    counter = Counter()
    counted = Annotated[int, at.Predicate(counter)]
    v = t.recursive(
        lambda s: t.union(
            {"a": Literal["x"], "n": counted, "c": t.union(s, None)},
            {"a": Literal["y"], "n": counted, "c": t.union(s, None)},
        )
    )
    depth = 14
    value = 5
    for _ in range(depth):
        value = {"a": "x", "n": 0, "c": value}
    with pytest.raises(t.ValidationError) as raised:
        v.validate(value)
    assert [len(e["path"]) for e in raised.value.errors] == [depth]
    assert counter.calls <= 4 * depth


def test_explaining_a_wide_document_of_tagged_records_walks_it_a_bounded_number_of_times():
    # Members under a failed record are decided, not explained branch by
    # branch: explaining them would walk each subtree once per failed
    # branch of every union above it.
    counter = Counter()
    counted = Annotated[int, at.Predicate(counter)]
    v = t.recursive(
        lambda s: t.union(*({"a": Literal[tag], "n": counted, "kids": list[s]} for tag in "xyz"))
    )

    def tree(depth):
        kids = [tree(depth - 1) for _ in range(4)] if depth else []
        return {"a": "xyz"[depth % 3], "n": 0, "kids": kids}

    value = tree(6)
    assert v.is_valid(value)
    whole_walk = counter.calls
    leaf = value
    while leaf["kids"]:
        leaf = leaf["kids"][-1]
    leaf["n"] = "bad"
    counter.calls = 0
    with pytest.raises(t.ValidationError):
        v.validate(value)
    # The decision, the explanation, and one walk of a subtree for each of
    # the two failed branches of the union above it; explaining members
    # instead of deciding them costs a walk per failed branch per level.
    assert counter.calls <= 6 * whole_walk


def too_many(errors):
    return [(e["code"], e["path"], e["expected"], e["value"]) for e in errors if e["code"] == "too_many_errors"]


@pytest.mark.parametrize(
    "spec, value, listed, more",
    [
        (list[int], ["x"] * 1500, 1000, 500),
        (list[int], ["x"] * 1000, 1000, 0),
        (dict[str, list[int]], {"a": ["x"] * 700, "b": ["y"] * 700}, 1000, 400),
        # Union branches and set elements keep their own lists, capped alike.
        (list[int] | dict[str, int], ["x"] * 2500, 1000, 1500),
        (set[int], {str(i) for i in range(1200)}, 1000, 200),
    ],
)
def test_one_call_lists_at_most_a_thousand_errors(spec, value, listed, more):
    v = t.Validator(spec)
    with pytest.raises(t.ValidationError) as raised:
        v.validate(value)
    errors = raised.value.errors
    assert len(errors) == listed + (1 if more else 0)
    assert too_many(errors) == ([("too_many_errors", (), "at most 1000 errors", f"{more} more")] if more else [])
    assert len(too_many(errors[:listed])) == 0
    if more:
        assert errors[-1]["message"] == f"expected at most 1000 errors, got {more} more [too_many_errors]"
    with pytest.raises(t.ValidationError) as raised:
        v.validate(value, fail_fast=True)
    assert len(raised.value.errors) == 1
    if not isinstance(value, set):
        with pytest.raises(t.ValidationError) as raised:
            v.validate_json(json_text(value))
        assert [(e["code"], e["path"]) for e in raised.value.errors] == [(e["code"], e["path"]) for e in errors]


def test_the_command_line_reports_the_capped_errors(tmp_path, monkeypatch, capsys):
    from tarnwick import cli

    (tmp_path / "schema_for_cap.py").write_text("Numbers = list[int]\n")
    (tmp_path / "many.jsonl").write_text(json_text(["x"] * 1200) + "\n" + json_text([1]) + "\n")
    monkeypatch.chdir(tmp_path)
    monkeypatch.syspath_prepend(str(tmp_path))
    assert cli.main(["check", "--no-progress", "schema_for_cap:Numbers", "many.jsonl"]) == 1
    lines = capsys.readouterr().out.splitlines()
    assert len(lines) == 1
    assert lines[0].startswith("many.jsonl:1: at [0]: expected int, got 'x' [int_type]; ")
    assert lines[0].endswith("; expected at most 1000 errors, got 200 more [too_many_errors]")
    assert cli.main(["check", "--no-progress", "--format", "json", "schema_for_cap:Numbers", "many.jsonl"]) == 1
    records = [json.loads(line) for line in capsys.readouterr().out.splitlines()]
    assert len(records) == 1001
    assert (records[-1]["code"], records[-1]["line"], records[-1]["value"]) == ("too_many_errors", 1, "200 more")
