"""A short tour: compile a few validators, show what they are, and check
values with them.

Each validator prints as the annotation that rebuilds it, in the normal form
the algebra keeps (union members sorted, duplicates dropped). Checking is a
membership test: `is_valid` answers, `validate` explains a non-member with a
`ValidationError` whose `errors` name each failure with a code and a path.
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
    print()
    check_values()
    print()
    check_json()
    print()
    relations()


if __name__ == "__main__":
    main()
