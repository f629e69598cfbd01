"""Terms at the size bounds on a small native stack: building, tying, sealing,
rendering, hashing and comparing them must all finish on a thread with a
256 KiB stack. Each case runs in a child interpreter, so a stack overflow is
a failed test instead of a crashed test run."""

import pytest

from native_stack import finishes_on_a_small_stack

CASES = {
    # 127 definitions, each a 124-level body that names the previous one:
    # the tie checks each body through every definition below it.
    "chained definitions": """
def main():
    v = chain(127, 62, int)
    w = Validator(v)
    assert v == w and hash(v) == hash(w)
    assert "<...>" in repr(v)
    assert complement(v) != v
    union(v, None)
    intersection(v, str)
""",
    # The export walks each definition once from its own start, so a chain of
    # definitions costs the stack of one body, whatever its length.
    "chained definitions exported": """
def records(node, levels):
    for _ in range(levels):
        node = {"a": node, "b?": str}
    return node

def main():
    assert len(chain(127, 62, int).json_schema()["$defs"]) == 127
    v = Validator(int)
    for _ in range(127):
        v = recursive(lambda X, previous=v: records(previous, 126))
    schema = v.json_schema()
    assert len(schema["$defs"]) == 127
    assert all(body["required"] == ["a"] for body in schema["$defs"].values())
""",
    # The deepest single tree the bounds admit (128 levels), built, compared,
    # rendered, re-imported, and refused one level deeper.
    "deepest tree": """
def deepest():
    node = Validator(int)
    for k in range(63):
        node = complement(intersection(tarnwick.Validator(str) | k, node))
    return node

def main():
    v, w = deepest(), deepest()
    assert v == w and hash(v) == hash(w)
    assert repr(v).count("complement(") == 63
    assert Validator(v) == v
    assert "not" in v.json_schema()
    try:
        intersection(v, w, bytes)
    except ValueError as error:
        assert "reaches 129 levels" in str(error)
    else:
        raise AssertionError("a tree one level past the bound was accepted")
""",
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_finishes_on_a_small_stack(name):
    finishes_on_a_small_stack(CASES[name])
