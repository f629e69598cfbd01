"""A short tour: compile a few validators, show what they are, check values
and JSON with them, export one as a JSON Schema, and check a file from the
command line.

A validator prints as the annotation text of its schema, in the normal form
the algebra keeps (union members sorted, duplicates dropped). For most
schemas that text, evaluated, builds the same validator again; not for all:
an enum member, for one, prints as its own repr (`<Color.RED: 1>`), which is
no Python expression. Checking is a membership test: `is_valid` answers,
`validate` explains a non-member with a `ValidationError` whose `errors` name
each failure with a code and a path.
"""

import enum
import os
import re
import subprocess
import sys
import tempfile
import typing
from typing import Annotated, Literal, TypedDict

from annotated_types import Ge, Le, MaxLen

import tarnwick as t


class Color(enum.Enum):
    RED = 1
    GREEN = 2


class Movie(TypedDict):
    """Constraints from Annotated metadata: bounds, a length and a pattern."""

    title: Annotated[str, MaxLen(80)]
    year: Annotated[int, Ge(1888), Le(2100)]
    code: Annotated[str, re.compile(r"[A-Z]{2}[0-9]{4}")]  # matched against the whole text


def show(label: str, validator: t.Validator) -> None:
    print(f"{label:<38} {validator!r}")


def normal_forms() -> None:
    show("Validator(int | None)", t.Validator(int | None))
    show("Validator(typing.Any)", t.Validator(typing.Any))
    show('Validator(Literal["b", "a", 3])', t.Validator(Literal["b", "a", 3]))
    show("Validator(Color)", t.Validator(Color))
    show("Validator(Color.RED)", t.Validator(Color.RED))  # the member's repr: not rebuildable text
    show("union(str, bytes, str)", t.union(str, bytes, str))
    show("intersection(int, str)", t.intersection(int, str))
    show("complement(complement(float))", t.complement(t.complement(float)))
    show("Validator(int) | str", t.Validator(int) | str)
    show("Validator(Movie)", t.Validator(Movie))


def equality_and_equivalence() -> None:
    # `==` compares normal forms: True when both validators hold the same
    # normal form (a union written in another order, say), a cheap structural
    # test. `is_equivalent` decides whether both accept the same values, which
    # can hold between different normal forms: equivalent validators need not
    # compare equal.
    print("Validator(int | str) == Validator(str | int):", t.Validator(int | str) == t.Validator(str | int))
    empty = t.intersection(int, str)
    print("intersection(int, str) == nothing:", empty == t.nothing)
    print("intersection(int, str).is_equivalent(nothing):", empty.is_equivalent(t.nothing))


def limits() -> None:
    print("MAX_SCHEMA_DEPTH (levels of nesting of a schema):", t.MAX_SCHEMA_DEPTH)
    print("MAX_DEFINITIONS (recursive definitions in one schema):", t.MAX_DEFINITIONS)
    print("MAX_SCHEMA_NODES (nodes of a schema, all definitions together):", t.MAX_SCHEMA_NODES)


def check_values() -> None:
    person = t.Validator({"id": int, "name": str, "email?": str, "tags": list[str]})
    alice = {"id": 1, "name": "Alice", "tags": ["admin"]}
    print("person.is_valid(alice):", person.is_valid(alice))
    print("person.ensure(alice) is alice:", person.ensure(alice) is alice)

    number_or_words = t.Validator(int | list[str])
    for value in (3, ["a", "b"], 2.5, ["a", 7]):
        try:
            number_or_words.validate(value)
            print(f"{value!r:<12} is a member")
        except t.ValidationError as error:
            print(f"{value!r:<12} {error}")

    try:
        person.validate({"id": "7", "tags": ["x", None], "age": 3})
    except t.ValidationError as error:
        print()
        print(error)
        for item in error.errors:
            print(f"  path={item['path']!r:<12} code={item['code']:<16} expected {item['expected']}")

    movie = t.Validator(Movie)
    print()
    print("movie.is_valid(Heat):", movie.is_valid({"title": "Heat", "year": 1995, "code": "HT1995"}))
    try:
        movie.validate({"title": "Metropolis", "year": 1827, "code": "mt1927"})
    except t.ValidationError as error:
        print(error)


def check_json() -> None:
    people = t.Validator(list[{"id": int, "name": str, "tags": list[str]}])
    document = b'[{"id": 1, "name": "Alice", "tags": ["admin"]}, {"id": 2, "name": "Bob", "tags": []}]'
    print("people.load(document):", people.load(document))
    print("people.is_valid_json(document):", people.is_valid_json(document))
    for broken in ('[{"id": 1, "name": "Alice", "tags": ["admin"],}]', '[{"id": "1"}]'):
        try:
            people.validate_json(broken)
        except t.ValidationError as error:
            print(f"\npeople.validate_json({broken!r}):\n{error}")


def json_schema() -> None:
    import json

    print("Validator(Movie).json_schema():")
    print(json.dumps(t.Validator(Movie).json_schema(), indent=2))


def relations() -> None:
    tree = t.recursive(lambda node: t.union(int, list[node]))
    numbers = t.recursive(lambda node: t.union(int, float, list[node]))
    print("bool is a subtype of int:", t.Validator(bool).is_subtype_of(int))
    print("int relation to bool:", t.Validator(int).relation_to(bool))
    print("tree of ints relation to tree of numbers:", tree.relation_to(numbers))
    print("tuple[int, str] in tuple[int] | tuple[int, str]:",
          t.Validator(tuple[int, str]).is_subtype_of(tuple[int] | tuple[int, str]))
    print("int | bool is equivalent to int:", t.Validator(int | bool).is_equivalent(int))
    print("intersection(int, str) is empty:", t.intersection(int, str).is_empty())
    print('{"a": nothing} is empty:', t.Validator({"a": t.nothing}).is_empty())
    print('{"a": int}.open() admits {"a": 1, "b": 2}:', t.Validator({"a": int}).open().is_valid({"a": 1, "b": 2}))


def command_line() -> None:
    """`tarnwick check` on a small JSON Lines file, in a temporary directory."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "shapes.py"), "w") as schema_module:
            schema_module.write('import tarnwick\nUser = tarnwick.Validator({"name": str, "age": int})\n')
        with open(os.path.join(directory, "users.jsonl"), "w") as users:
            users.write('{"name": "Ada", "age": 36}\n{"name": "Bob", "age": "x"}\n{"name": "Cy"\n')
        command = ["tarnwick", "check", "shapes:User", "users.jsonl"]
        print("$", " ".join(command))
        result = subprocess.run([sys.executable, "-m", "tarnwick", *command[1:]],
                                cwd=directory, capture_output=True, text=True)
        print(result.stdout, end="")
        print(f"(exit status {result.returncode}: 0 all valid, 1 some invalid, 2 a usage error)")


def main() -> None:
    sections = [normal_forms, equality_and_equivalence, limits, check_values, check_json,
                json_schema, relations, command_line]
    for number, section in enumerate(sections):
        if number:
            print()
        section()


if __name__ == "__main__":
    main()
