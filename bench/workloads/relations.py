"""Relation queries on typical schemas: a record of 20 fields against its
open and closed forms, a union of 10 literals against `str`, and a recursive
JSON-like tree against itself widened, and a small query against a validator
of 50,000 literals (which extends that pool, so a query that copied it would
show here). Each call answers one query; no peer decides relations between
schemas, so tarnwick runs alone."""

from typing import Literal

from _workload import Workload

import tarnwick as t

record = t.Validator({f"field{i:02}": (int, str, float, bool, bytes)[i % 5] for i in range(20)})
record_open = record.open()
record_closed = record.close()

literals = t.Validator(Literal["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"])


def json_tree(*leaves):
    return t.recursive(lambda j: t.union(None, bool, str, *leaves, list[j], dict[str, j]))


words = t.Validator(Literal[tuple(f"w{i}" for i in range(50_000))])

tree = json_tree(int)
tree_widened = json_tree(int, float)

WORKLOADS = [
    Workload("record of 20 fields is_subtype_of its open form", lambda: record.is_subtype_of(record_open)),
    Workload("open record of 20 fields relation_to its closed form", lambda: record_open.relation_to(record_closed)),
    Workload("union of 10 literals is_subtype_of str", lambda: literals.is_subtype_of(str)),
    Workload("JSON-like tree is_subtype_of itself widened", lambda: tree.is_subtype_of(tree_widened)),
    Workload("JSON-like tree is_equivalent itself widened", lambda: tree.is_equivalent(tree_widened)),
    Workload("50,000 literals relation_to a 2-literal union", lambda: words.relation_to(Literal["w7", "extra"])),
]
