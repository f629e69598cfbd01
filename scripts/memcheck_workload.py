"""A representative run for valgrind's memcheck: records, unions, recursion,
errors read in full, and JSON through every entry point."""

import json
from typing import Annotated, Literal
import annotated_types as at
import tarnwick as t
v = t.Validator({"id": int, "name": str, "email?": str, "tags": list[str], "score": Annotated[float, at.Ge(0)]})
good = {"id": 1, "name": "x", "tags": ["a"], "score": 1.5}
bad = {"id": "1", "name": 2, "tags": ["a", 3], "score": -1, "extra": 0}
docs = json.dumps([good, bad])
for _ in range(50):
    assert v.is_valid(good) and not v.is_valid(bad)
    try:
        v.validate(bad)
    except t.ValidationError as e:
        _ = e.errors, str(e)
    assert t.Validator(list[v]).is_valid_json(json.dumps([good])) and not t.Validator(list[v]).is_valid_json(docs)
    try:
        t.Validator(list[v]).load(docs)
    except t.ValidationError as e:
        _ = e.errors
    repr(t.recursive(lambda s: list[s] | Literal["a", 1]))
print("ok")
