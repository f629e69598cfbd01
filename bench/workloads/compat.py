"""Counterexamples against the relation query they explain: for typical schema
changes (a required field added to a record of 40 fields, a literal removed,
a bound tightened, a pattern narrowed, a record closed, a recursive tree
narrowed), `counterexample` beside `relation_to` on the same pair. The
"peer" of each workload is `relation_to` itself, so the ratio printed is how
many times the query's cost the witness costs (the goal: a constant factor).
No peer names witnesses for these schemas."""

import re
from typing import Annotated, Literal

from annotated_types import Ge
from _workload import Workload

import tarnwick as t

fields = {f"field{i:02}": (int, str, float, bool, list[str])[i % 5] for i in range(40)}
record = t.Validator(fields)
record_more = t.Validator(dict(fields, added=str))
record_open = record.open()

status = t.Validator(Literal[tuple(f"s{i}" for i in range(30))])
status_fewer = t.Validator(Literal[tuple(f"s{i}" for i in range(29))])

quantity = t.Validator(Annotated[int, Ge(0)])
quantity_positive = t.Validator(Annotated[int, Ge(1)])

sku = t.Validator(Annotated[str, re.compile("[A-Z]{2,4}-[0-9]+")])
sku_narrow = t.Validator(Annotated[str, re.compile("[A-Z]{2,4}-[0-9]{3,6}")])

tree = t.recursive(lambda j: t.union(None, bool, str, float, int, list[j], dict[str, j]))
tree_without_floats = t.recursive(lambda j: t.union(None, bool, str, int, list[j], dict[str, j]))

PAIRS = [
    ("record of 40 fields, a required field added", record, record_more),
    ("30 literals, one removed", status, status_fewer),
    ("int bound raised", quantity, quantity_positive),
    ("pattern narrowed", sku, sku_narrow),
    ("open record of 40 fields, closed", record_open, record),
    ("JSON-like tree, floats removed", tree, tree_without_floats),
]


def pair_workload(title, old, new):
    return Workload(
        f"counterexample: {title}",
        lambda: old.counterexample(new),
        {"relation_to (same query)": lambda: old.relation_to(new)},
    )


WORKLOADS = [pair_workload(title, old, new) for title, old, new in PAIRS]
