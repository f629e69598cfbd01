"""The validation walk on Python values: a small record, a list of 10,000
records, and the error path (the same list with its last record bad,
validated and rendered with str(err))."""

from typing import TypedDict

import msgspec
import pydantic
from _shapes import PERSON_SPEC, Person
from _workload import Workload

import tarnwick as t


class Small(TypedDict):
    a: int
    b: str
    c: float
    d: bool
    e: None


SMALL_SPEC = {"a": int, "b": str, "c": float, "d": bool, "e": None}

small_value = {"a": 1, "b": "x", "c": 1.5, "d": True, "e": None}
small = t.Validator(SMALL_SPEC)
small_adapter = pydantic.TypeAdapter(Small)

people_value = [
    {"id": i, "name": f"user{i}", "tags": ["a", "b", "c"], "score": i * 0.5}
    | ({"email": f"user{i}@example.com"} if i % 3 else {})
    for i in range(10_000)
]
bad_people = people_value[:-1] + [dict(people_value[-1], score="high")]
people = t.Validator(list[PERSON_SPEC])
people_adapter = pydantic.TypeAdapter(list[Person])

assert small.is_valid(small_value) and people.is_valid(people_value) and not people.is_valid(bad_people)


def tarnwick_error_path():
    try:
        people.validate(bad_people)
    except t.ValidationError as error:
        return str(error)
    raise AssertionError("the bad list passed")


def msgspec_error_path():
    try:
        msgspec.convert(bad_people, type=list[Person], strict=True)
    except msgspec.ValidationError as error:
        return str(error)
    raise AssertionError("the bad list passed")


def pydantic_error_path():
    try:
        people_adapter.validate_python(bad_people, strict=True)
    except pydantic.ValidationError as error:
        return str(error)
    raise AssertionError("the bad list passed")


WORKLOADS = [
    Workload(
        "5-field record, is_valid",
        lambda: small.is_valid(small_value),
        {
            "msgspec.convert strict": lambda: msgspec.convert(small_value, type=Small, strict=True),
            "pydantic strict": lambda: small_adapter.validate_python(small_value, strict=True),
        },
    ),
    Workload(
        "10,000 records, is_valid",
        lambda: people.is_valid(people_value),
        {
            "msgspec.convert strict": lambda: msgspec.convert(people_value, type=list[Person], strict=True),
            "pydantic strict": lambda: people_adapter.validate_python(people_value, strict=True),
        },
        per=10_000,
    ),
    Workload(
        "10,000 records, last bad: validate + str(err)",
        tarnwick_error_path,
        {
            "tarnwick is_valid (same list)": lambda: people.is_valid(bad_people),
            "msgspec.convert strict": msgspec_error_path,
            "pydantic strict": pydantic_error_path,
        },
        per=10_000,
    ),
]
