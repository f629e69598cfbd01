"""Random records, as users bring them: 10,000 records
`{"id": int, "name": str, "email?": str, "tags": list[str], "score": float}`
with an e-mail on about 60% of them, 0-4 tags of varying text and random
float scores (a fixed seed). The list is checked as Python values (is_valid
against msgspec.convert and a strict pydantic TypeAdapter), as one JSON
document (is_valid_json against orjson.loads, validate_json against msgspec
decoding into the equivalent TypedDict), and on the error path (the same
list with its last record bad, validated and rendered with str(err), against
is_valid of the same list)."""

import json

import msgspec
import orjson
import pydantic
from _shapes import PERSON_SPEC, Person, random_records
from _workload import Workload

import tarnwick as t

COUNT = 10_000
records = random_records(COUNT)
bad_records = records[:-1] + [dict(records[-1], score="high")]
DATA = json.dumps(records).encode()
SIZE = f"{len(DATA) / 1e6:.2f} MB"

people = t.Validator(list[PERSON_SPEC])
adapter = pydantic.TypeAdapter(list[Person])
decoder = msgspec.json.Decoder(list[Person])
assert people.is_valid(records) and people.is_valid_json(DATA) and not people.is_valid(bad_records)
assert decoder.decode(DATA) == records


def error_path():
    try:
        people.validate(bad_records)
    except t.ValidationError as error:
        return str(error)
    raise AssertionError("the bad list passed")


WORKLOADS = [
    Workload(
        "10,000 random records, is_valid",
        lambda: people.is_valid(records),
        {
            "msgspec.convert strict": lambda: msgspec.convert(records, type=list[Person], strict=True),
            "pydantic strict": lambda: adapter.validate_python(records, strict=True),
        },
        per=COUNT,
    ),
    Workload(f"10,000 random records, is_valid_json ({SIZE})", lambda: people.is_valid_json(DATA),
             {"orjson.loads": lambda: orjson.loads(DATA)}, per=COUNT),
    Workload(f"10,000 random records, validate_json ({SIZE})", lambda: people.validate_json(DATA),
             {"msgspec decode(list[TD])": lambda: decoder.decode(DATA)}, per=COUNT),
    Workload(
        "10,000 random records, last bad: validate + str(err)",
        error_path,
        {"tarnwick is_valid (same list)": lambda: people.is_valid(bad_records)},
        per=COUNT,
    ),
]
