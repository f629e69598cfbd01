"""A short tour: compile a few validators and show what they are.

Each validator prints as the annotation that rebuilds it, in the normal form
the algebra keeps (union members sorted, duplicates dropped).
"""

import enum
import typing
from typing import Literal

import tarnwick as t


class Color(enum.Enum):
    RED = 1
    GREEN = 2


def show(label: str, validator: t.Validator) -> None:
    print(f"{label:<38} {validator!r}")


def main() -> None:
    show("Validator(int | None)", t.Validator(int | None))
    show("Validator(typing.Any)", t.Validator(typing.Any))
    show('Validator(Literal["b", "a", 3])', t.Validator(Literal["b", "a", 3]))
    show("Validator(Color)", t.Validator(Color))
    show("Validator(Color.RED)", t.Validator(Color.RED))
    show("union(str, bytes, str)", t.union(str, bytes, str))
    show("intersection(int, str)", t.intersection(int, str))
    show("complement(complement(float))", t.complement(t.complement(float)))
    show("Validator(int) | str", t.Validator(int) | str)
    print()
    print("equal normal forms:", t.Validator(int | str) == t.Validator(str | int))
    print("size limits:", t.MAX_SCHEMA_DEPTH, t.MAX_DEFINITIONS, t.MAX_SCHEMA_NODES)


if __name__ == "__main__":
    main()
