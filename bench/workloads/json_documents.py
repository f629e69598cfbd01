"""JSON documents: the walk workload's 10,000 records written as JSON bytes
(about 1 MB), checked against `list[{"id": int, "name": str, "email?": str,
"tags": list[str], "score": float}]`.

- validate_json against msgspec decoding into the equivalent TypedDict (parse
  and check in one pass) and against orjson parsing followed by `is_valid`;
- is_valid_json, which builds no Python objects, against orjson parsing alone;
- load, which returns the parsed records, against the same peers as
  validate_json, and against `marshal.loads` of the same records: the
  interpreter's own binary format, which parses next to nothing, so its time is
  about what building these objects costs at all.
"""

import json
import marshal

import msgspec
import orjson
from _workload import Workload
from walk import PERSON_SPEC, Person, people_value

import tarnwick as t

DATA = json.dumps(people_value).encode()
SIZE = f"{len(DATA) / 1e6:.2f} MB"

people = t.Validator(list[PERSON_SPEC])
decoder = msgspec.json.Decoder(list[Person])
assert people.is_valid_json(DATA) and people.load(DATA) == people_value == decoder.decode(DATA)

checking_peers = {
    "msgspec decode(list[TD])": lambda: decoder.decode(DATA),
    "orjson.loads + is_valid": lambda: people.is_valid(orjson.loads(DATA)),
}

MARSHALLED = marshal.dumps(people_value)
loading_peers = {**checking_peers, "marshal.loads (building alone)": lambda: marshal.loads(MARSHALLED)}

WORKLOADS = [
    Workload(f"validate_json, 10,000 records ({SIZE})", lambda: people.validate_json(DATA), checking_peers,
             per=10_000),
    Workload(f"is_valid_json, 10,000 records ({SIZE})", lambda: people.is_valid_json(DATA),
             {"orjson.loads": lambda: orjson.loads(DATA)}, per=10_000),
    Workload(f"load, 10,000 records ({SIZE})", lambda: people.load(DATA), loading_peers, per=10_000),
]
