"""The descriptor stage of relation queries: questions the structural stage
leaves open and the set descriptors decide — divisibility under a bound, and
a pattern against length bounds. No peer decides relations between schemas,
so these report tarnwick's figures alone."""

import re
from typing import Annotated

from _workload import Workload
from annotated_types import Ge, MaxLen, MinLen, MultipleOf

import tarnwick as t

multiples_of_six = t.Validator(Annotated[int, Ge(0), MultipleOf(6)])
multiples_of_three = Annotated[int, MultipleOf(3)]
hex_digest = t.Validator(Annotated[str, re.compile("[a-f0-9]{32}")])
thirty_two_characters = Annotated[str, MinLen(32), MaxLen(32)]

WORKLOADS = [
    Workload(
        "relation_to: Ge(0), MultipleOf(6) against MultipleOf(3)",
        lambda: multiples_of_six.relation_to(multiples_of_three),
    ),
    Workload(
        "is_subtype_of: [a-f0-9]{32} against MinLen(32), MaxLen(32)",
        lambda: hex_digest.is_subtype_of(thirty_two_characters),
    ),
]
