"""Explaining a non-member stays within the bounds of deciding it: on a
256 KiB thread it ends where the deciding walk does (at the nesting bound,
never in a native stack overflow), and its work is a constant factor of the
decision's, counted here as predicate calls, never as time."""

from typing import Annotated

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
    import json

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
