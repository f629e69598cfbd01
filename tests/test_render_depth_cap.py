"""Rendering at the depth cap: definitions expanded inside one another reach
depth 200, where a node's children print as "<...>"; rendering never raises."""

from typing import Literal

import pytest

from tarnwick import Validator, complement, intersection, recursive


def chained(count, layers, innermost):
    """`count` definitions, each `layers` levels of complement(intersection(int, ...))
    around the one before; the innermost wraps `innermost`. Expanded, the
    innermost node sits at depth count * (2 * layers + 1)."""
    v = Validator(innermost)
    for _ in range(count):

        def body(X, previous=v):
            node = previous
            for _ in range(layers):
                node = complement(intersection(int, node))
            return node

        v = recursive(body)
    return v


@pytest.mark.parametrize(
    "count, layers, members",
    [
        (39, 2, "Literal['a'] | Literal['ab']"),  # depth 195: the literal run is sorted
        (40, 2, "<...> | <...>"),  # depth 200: the members are past the cap
        (8, 12, "<...> | <...>"),
    ],
)
def test_a_literal_union_at_the_cap_renders(count, layers, members):
    text = repr(chained(count, layers, Literal["ab", "a"]))
    assert text.endswith("intersection(int, " + members + ")" * (count * (2 * layers + 1)))
