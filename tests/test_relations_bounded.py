"""Relation queries always end: on terms at the size bounds, recursion
nested three deep, and wide unions nested deep, every query answers within
its budget on a thread with a 256 KiB stack, and a spent budget answers
"undecided". Each case runs in a child interpreter, so a stack overflow is a
failed test instead of a crashed test run."""

import pytest

from native_stack import finishes_on_a_small_stack

CASES = {
    # 127 definitions, each a 124-level body naming the previous one.
    "chained definitions": """
def main():
    v, w = chain(127, 62, int), chain(127, 62, str)
    # Past the nesting bound the decision stops and answers "undecided"; both
    # chains denote the same set, so "not_subset" would be unsound.
    assert v.relation_to(Validator(v)) in ("subset", "undecided")
    assert v.relation_to(w) in ("subset", "undecided")
    v.is_empty()
    v.is_equivalent(w)
    Validator(Literal[3]).relation_to(v)
""",
    # The deepest tree the bounds admit, against itself, its complement and
    # an operand deeper still (the operand is never sealed).
    "deepest tree": """
def deepest(leaf):
    node = Validator(leaf)
    for k in range(63):
        node = complement(intersection(Validator(str) | k, node))
    return node

def main():
    v, w = deepest(int), deepest(bytes)
    assert v.relation_to(deepest(int)) == "subset"
    v.relation_to(w)
    v.relation_to(complement(w))
    v.relation_to(list[v] | tuple[w, v])
    Validator(v).is_empty()
    Validator(Literal[5]).relation_to(v)
""",
    # Three recursive definitions nested in each other, against the same
    # shape widened by floats.
    "recursion three deep": """
def nested(*leaves):
    return recursive(lambda a: union(*leaves, list[a], recursive(lambda b: union(
        str, tuple[b, a], recursive(lambda c: union(bytes, dict[str, c], list[b], tuple[a, c]))))))

def main():
    narrow, wide = nested(int), nested(int, float)
    assert narrow.relation_to(wide) == "subset"
    assert wide.relation_to(narrow) == "not_subset"
    assert narrow.is_equivalent(nested(int))
    assert not narrow.is_empty()
""",
    # Unions of 64 members nested 20 deep.
    "wide unions nested deep": """
def nested(leaf, depth=20, width=64):
    u = Validator(leaf)
    for _ in range(depth):
        u = union(list[u], *[tuple[Literal[i], str] for i in range(width - 1)])
    return u

def main():
    a, b = nested(int), nested(int | float)
    assert a.relation_to(b) == "subset"
    assert b.relation_to(a) in ("not_subset", "undecided")
    assert not b.is_subtype_of(a)
    assert not a.is_empty()
""",
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_finishes_on_a_small_stack(name):
    finishes_on_a_small_stack(CASES[name])
