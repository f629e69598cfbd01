"""Measures how much heap each public call leaves behind.

Run as a script under PYTHONMALLOC=malloc, so that every allocation, the
interpreter's and the extension's alike, goes through the C allocator, whose
in-use byte count (glibc's mallinfo2) is then exact. A free-threaded
interpreter always allocates objects with its own allocator, whose block count
`sys.getallocatedblocks()` reports; the C allocator then holds only the
extension's own allocations. For each named operation it warms up (filling
interning caches, precompute cells, free lists), then runs the operation many
times and prints one JSON line per operation: the heap bytes, the
interpreter's allocated blocks (0 under PYTHONMALLOC=malloc) and the live
object count gained per round of calls.
"""

import copy
import ctypes
import dataclasses
import enum
import gc
import json
import pickle
import sys
import typing
from typing import Annotated, Literal, NamedTuple, Optional, TypedDict

import annotated_types as at

import tarnwick as t


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]


_libc = ctypes.CDLL(None)
_libc.mallinfo2.restype = _MallInfo2
_libc.malloc.restype = ctypes.c_void_p
_libc.malloc.argtypes = [ctypes.c_size_t]
_libc.free.argtypes = [ctypes.c_void_p]


def heap_in_use() -> int:
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


class Color(enum.Enum):
    RED = 1
    GREEN = 2


class Movie(TypedDict):
    title: str
    year: int
    tags: list[str]


@dataclasses.dataclass
class Point:
    x: int
    y: int


class Pair(NamedTuple):
    left: int
    right: str


RECORD = t.Validator({"id": int, "name": str, "email?": str, "tags": list[str], "score": float})
UNION = t.Validator(list[int] | dict[str, int] | Literal["a", "b"] | None)
TREE = t.recursive(lambda tree: {"value": int, "children": list[tree]})
GOOD = {"id": 1, "name": "x", "tags": ["a", "b"], "score": 1.5}
BAD = {"id": "1", "name": 2, "tags": ["a", 3], "score": 1, "extra": 0}
DEEP_TREE = {"value": 1, "children": [{"value": 2, "children": [{"value": 3, "children": []}]}]}
GOOD_JSON = json.dumps(GOOD | {"name": "é"}, ensure_ascii=False)
BAD_JSON = json.dumps(BAD).encode()
DEEP_TREE_JSON = json.dumps(DEEP_TREE)


def _raise_and_pickle():
    try:
        RECORD.validate(BAD)
    except t.ValidationError as error:
        _ = error.errors, error.path, error.code, error.message, error.expected, error.value, str(error)
        pickle.loads(pickle.dumps(error))


# Each operation is one call of the public surface; together they cover
# construction of every spec form and combinator, every checking entry point,
# errors (raised, read and pickled), repr and copying.
OPERATIONS = {
    "build scalars and unions": lambda: t.Validator(int | str | None | bytes | float | bool),
    "build literal and enum": lambda: t.Validator(Literal[1, "a", b"x"] | Color),
    "build containers": lambda: t.Validator(tuple[int, *tuple[str, ...]] | set[int] | frozenset[str] | dict[str, list[int]]),
    "build record literal": lambda: t.Validator({"a": int, "b?": list[str], "c": Optional[float]}),
    "build typed dict": lambda: t.Validator(Movie),
    "build dataclass and named tuple": lambda: t.Validator(Point | Pair),
    "build annotated": lambda: t.Validator(Annotated[int, at.Gt(0), at.Le(10)] | Annotated[str, at.MinLen(1)]),
    "build any and typing alias": lambda: t.Validator(typing.List[typing.Any]),
    "combinators": lambda: (t.union(int, str), t.intersection(int, t.complement(bool)), t.Validator(int) | str),
    "recursive": lambda: t.recursive(lambda s: list[s] | int),
    "is_valid": lambda: (RECORD.is_valid(GOOD), RECORD.is_valid(BAD), UNION.is_valid([1, 2]), TREE.is_valid(DEEP_TREE)),
    "contains": lambda: (GOOD in RECORD, "a" in UNION),
    "validate and ensure": lambda: (RECORD.validate(GOOD), RECORD.ensure(GOOD), TREE.validate(DEEP_TREE)),
    "validate fail fast": lambda: _fail(lambda: UNION.validate({"a": "x"}, fail_fast=True)),
    "load and is_valid_json": lambda: (RECORD.load(GOOD_JSON), RECORD.is_valid_json(GOOD_JSON),
                                       RECORD.is_valid_json(BAD_JSON), TREE.is_valid_json(DEEP_TREE_JSON),
                                       UNION.is_valid_json('["a", {"a": 1}]'), RECORD.is_valid_json(b"[1,")),
    "validate_json failures": lambda: (_fail(lambda: RECORD.validate_json(BAD_JSON)),
                                       _fail(lambda: RECORD.validate_json('{"id": [1, 2}')),
                                       _fail(lambda: RECORD.load("[" + "9" * 5000 + "]"))),
    "raise, read and pickle an error": _raise_and_pickle,
    "repr": lambda: (repr(RECORD), repr(UNION), repr(TREE)),
    "copy and hash": lambda: (copy.copy(RECORD), copy.deepcopy(UNION), hash(TREE), RECORD == UNION),
}


def _fail(call):
    try:
        call()
    except t.ValidationError:
        pass


def measure(operation, calls: int, rounds: int) -> dict:
    for _ in range(calls):  # warm-up
        operation()
    gc.collect()
    heap = [heap_in_use()]
    blocks = [sys.getallocatedblocks()]
    objects = [len(gc.get_objects())]
    for _ in range(rounds):
        for _ in range(calls):
            operation()
        gc.collect()
        heap.append(heap_in_use())
        blocks.append(sys.getallocatedblocks())
        objects.append(len(gc.get_objects()))
    # The least growth over any round: steady growth shows in every round,
    # a one-off reallocation of some cache only in one.
    return {
        "heap_per_round": min(b - a for a, b in zip(heap, heap[1:])),
        "blocks_per_round": min(b - a for a, b in zip(blocks, blocks[1:])),
        "objects_per_round": min(b - a for a, b in zip(objects, objects[1:])),
    }


def heap_is_measurable() -> bool:
    # Under a sanitizer's allocator the count does not move.
    size = 1 << 20
    before = heap_in_use()
    block = _libc.malloc(size)
    grown = heap_in_use() - before >= size
    _libc.free(block)
    return grown


def main() -> None:
    if not heap_is_measurable():
        print(json.dumps({"unmeasurable": True}))
        return
    calls, rounds = int(sys.argv[1]), int(sys.argv[2])
    names = sys.argv[3:] or list(OPERATIONS)
    for name in names:
        print(json.dumps({"operation": name, **measure(OPERATIONS[name], calls, rounds)}), flush=True)


if __name__ == "__main__":
    main()
