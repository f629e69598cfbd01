"""Compiling a schema: a 50-field record literal of scalars and small
containers (list[str], int | None, Literal[...]) into a validator, against
pydantic's TypeAdapter built on the equivalent TypedDict."""

from typing import Literal, TypedDict

import pydantic
from _workload import Workload

import tarnwick as t

FIELD_KINDS = [int, str, float, bool, list[str], int | None, Literal["red", "green", "blue"], bytes]

RECORD_SPEC = {f"field{i:02d}": FIELD_KINDS[i % len(FIELD_KINDS)] for i in range(50)}
Record = TypedDict("Record", dict(RECORD_SPEC))

assert repr(t.Validator(RECORD_SPEC)).startswith("{'field00': int, ")


def compile_record():
    return t.Validator(RECORD_SPEC)


def adapt_record():
    return pydantic.TypeAdapter(Record)


WORKLOADS = [
    Workload(
        "compile a 50-field record literal",
        compile_record,
        {"pydantic TypeAdapter(TypedDict)": adapt_record},
    ),
]
