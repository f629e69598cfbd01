"""Generating members for property tests: `tarnwick.strategies.members` on
5-field records against hypothesis's `st.from_type` on the same TypedDict,
filtered by `is_valid` (what a test writes without tarnwick's strategies).
One call runs a hypothesis test of EXAMPLES examples (generation only, no
database, no shrinking), so the figures include hypothesis's own work per
example, which bounds every strategy: `st.integers()` alone runs beside the
pattern record for scale, and a third workload draws 20 records per example,
which leaves mostly the cost of drawing them (against `st.from_type`
unfiltered, whose records are not all members).

`st.from_type` reads bounds and lengths from the metadata but not divisors or
patterns, so the filter discards what misses them. With a pattern field the
filtered peer finds no member at all (hypothesis gives up: Unsatisfiable), so
that record runs without a peer."""

import re
from typing import Annotated, Literal, NotRequired, TypedDict

from _workload import Workload
from annotated_types import Ge, Le, MaxLen, MinLen, MultipleOf
from hypothesis import HealthCheck, Phase, given, settings
from hypothesis import strategies as st

from tarnwick import Validator
from tarnwick.strategies import members

EXAMPLES = 50
GENERATE_ONLY = settings(max_examples=EXAMPLES, database=None, deadline=None, phases=[Phase.generate],
                         suppress_health_check=list(HealthCheck))


class Shipment(TypedDict):
    quantity: Annotated[int, Ge(1), Le(1000)]
    pack_size: Annotated[int, MultipleOf(6), Ge(6), Le(144)]
    unit_price: Annotated[float, Ge(0), Le(10_000)]
    status: Literal["open", "shipped", "closed"]
    note: NotRequired[Annotated[str, MinLen(1), MaxLen(80)]]


class OrderLine(TypedDict):
    sku: Annotated[str, re.compile(r"[A-Z]{2}-\d{6}")]
    quantity: Annotated[int, Ge(1), Le(1000)]
    unit_price: Annotated[float, Ge(0), Le(10_000)]
    status: Literal["open", "shipped", "closed"]
    note: NotRequired[Annotated[str, MinLen(1), MaxLen(80)]]


def examples_of(strategy):
    """A callable running one generation-only test of EXAMPLES examples."""
    @GENERATE_ONLY
    @given(strategy)
    def run(value):
        pass

    return run


def comparison(record):
    validator = Validator(record)
    return Workload(f"draw a 5-field record ({record.__name__}), {EXAMPLES} per call",
                    examples_of(members(validator)),
                    {"st.from_type + is_valid filter": examples_of(st.from_type(record).filter(validator.is_valid))},
                    per=EXAMPLES)


def batches(record, size=20):
    validator = Validator(record)
    return Workload(f"draw {size} records ({record.__name__}) per example, {EXAMPLES} examples per call",
                    examples_of(st.lists(members(validator), min_size=size, max_size=size)),
                    {"st.from_type, unfiltered": examples_of(st.lists(st.from_type(record), min_size=size,
                                                                      max_size=size))},
                    per=EXAMPLES * size)


WORKLOADS = [
    comparison(Shipment),
    batches(Shipment),
    Workload(f"draw a 5-field record with a pattern (OrderLine), {EXAMPLES} per call",
             examples_of(members(Validator(OrderLine))), {"st.integers() alone": examples_of(st.integers())},
             per=EXAMPLES),
]
