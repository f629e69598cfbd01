"""JSON documents: 10,000 user records (about 1 MB of JSON bytes) checked
against `list[{"id": int, "name": str, "email?": str, "tags": list[str],
"score": float}]`.

- validate_json against msgspec decoding into the equivalent TypedDict (parse
  and check fused) and against orjson parsing followed by `is_valid`;
- is_valid_json, which builds no Python objects, against orjson parsing alone;
- load, which returns the parsed records, against the same peers.
"""

import json
import random
from typing import NotRequired, TypedDict

from _workload import Workload

import tarnwick as t

RECORDS = 10_000


class User(TypedDict):
    id: int
    name: str
    email: NotRequired[str]
    tags: list[str]
    score: float


def make_records() -> list:
    rng = random.Random(7)
    words = ["admin", "staff", "beta", "ops", "billing", "eu", "us", "mobile"]
    records = []
    for i in range(RECORDS):
        record = {
            "id": i,
            "name": f"User {i} {rng.choice(words).title()}",
            "tags": rng.sample(words, rng.randint(0, 4)),
            "score": round(rng.uniform(0, 100), 3),
        }
        if i % 3:
            record["email"] = f"user{i}@example.org"
        records.append(record)
    return records


def write(value) -> str:
    """JSON text of the records (their texts need no escapes)."""
    if isinstance(value, dict):
        return "{" + ", ".join(f'"{k}": {write(v)}' for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(write(v) for v in value) + "]"
    if isinstance(value, str):
        return f'"{value}"'
    return repr(value)


RECORDS_VALUE = make_records()
DATA = write(RECORDS_VALUE).encode()
VALIDATOR = t.Validator(list[{"id": int, "name": str, "email?": str, "tags": list[str], "score": float}])


def _peers(with_check: bool) -> dict:
    peers = {}
    try:
        import msgspec

        decoder = msgspec.json.Decoder(list[User])
        peers["msgspec decode(type=list[TypedDict])"] = lambda: decoder.decode(DATA)
    except ImportError:
        pass
    try:
        import orjson

        if with_check:
            peers["orjson.loads + is_valid"] = lambda: VALIDATOR.is_valid(orjson.loads(DATA))
        else:
            peers["orjson.loads"] = lambda: orjson.loads(DATA)
    except ImportError:
        pass
    return peers


def _orjson_only() -> dict:
    return {name: fn for name, fn in _peers(False).items() if name.startswith("orjson")}


assert VALIDATOR.is_valid_json(DATA) and VALIDATOR.load(DATA) == RECORDS_VALUE == json.loads(DATA)

WORKLOADS = [
    Workload(f"validate_json, {len(DATA) // 1000} kB of records", lambda: VALIDATOR.validate_json(DATA),
             _peers(True), per=RECORDS),
    Workload(f"is_valid_json, {len(DATA) // 1000} kB of records", lambda: VALIDATOR.is_valid_json(DATA),
             _orjson_only(), per=RECORDS),
    Workload(f"load, {len(DATA) // 1000} kB of records", lambda: VALIDATOR.load(DATA), _peers(True), per=RECORDS),
]
