"""The shapes the reader builds terms from: meets and joins that skip the
neutral element, refinements, fixed and open lists, records (with the one
name a record literal cannot spell), and the refusals that name a keyword and
its JSON pointer."""

from __future__ import annotations

import tarnwick._tarnwick as t
from tarnwick._json_schema.checks import Marker
from tarnwick._json_schema.resources import Location, pointer_segment

ANY = t.anything
CLOSED = object()  # no further keys or items: the "rest" of a record or list that admits none


def fail(here: Location, keyword: str, why: str, error=ValueError, path: tuple = ()):
    pointer = "/".join(pointer_segment(str(step)) for step in (keyword, *path))
    return error(f"{keyword} at #{here.pointer}/{pointer}: {why}")


def refused(here: Location, keyword: str, why: str, path: tuple = ()):
    return fail(here, keyword, why, NotImplementedError, path)


def meet(parts: list):
    parts = [part for part in parts if part is not ANY]
    if not parts:
        return ANY
    return parts[0] if len(parts) == 1 else t.intersection(*parts)


def join(parts: list):
    return parts[0] if len(parts) == 1 else t.union(*parts)


class Refinement:
    """`base` narrowed by constraint markers, read by the frontend as an
    Annotated form (by its two attributes) without the cost of building one."""

    __slots__ = ("__origin__", "__metadata__")

    def __init__(self, base, constraints: tuple):
        self.__origin__ = base
        self.__metadata__ = constraints


def refine(base, constraints: list):
    return Refinement(base, tuple(constraints)) if constraints else base


def fixed_list(items: list):
    """Lists of exactly these items."""
    if not items:
        return []
    if len(items) == 1:
        return Refinement([items[0]], (Marker(min_length=1), Marker(max_length=1)))
    return list(items)


def absent(name: str):
    """Objects without the key `name`."""
    return t.Validator({name + "?": t.nothing, str: ANY})


def record(fields: list, rest):
    """Objects with these (name, schema, required) fields and other keys in `rest`
    (CLOSED: no other key). A required name ending in "?" cannot be spelled in a
    record literal, so it is written optional and its presence required apart."""
    literal, present = {}, []
    for name, schema, required in fields:
        if required and not name.endswith("?"):
            literal[name] = schema
        else:
            literal[name + "?"] = schema
            if required:
                present.append(t.complement(absent(name)))
    if rest is not CLOSED:
        literal[str] = rest
    return meet([t.Validator(literal), *present]) if present else literal


def list_shape(prefix: list, tail):
    """Lists whose items match `prefix` by position, as far as they go, and `tail` after it
    (CLOSED: no item after it). JSON Schema admits arrays shorter than the prefix."""
    if not prefix:
        return list if tail is ANY else [tail] if tail is not CLOSED else []
    shapes = [fixed_list(prefix[:k]) for k in range(len(prefix))]
    shapes.append(fixed_list(prefix) if tail is CLOSED else [*prefix, tail, ...])
    return join(shapes)
