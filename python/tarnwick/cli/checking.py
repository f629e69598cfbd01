"""Checking documents and units of work, the same in any process.

A ``Checker`` is what every unit of work is checked with: the schema
reference, from which each process builds its validator once, and the form
the errors take. ``check_lines`` finds the invalid documents among JSON
Lines; ``check_range`` is one unit of the work a process pool (``--jobs``)
shares out: a byte range of a JSON Lines file.
"""

from __future__ import annotations

import json
from dataclasses import dataclass
from typing import Any, Iterable, Iterator

from tarnwick import ValidationError, Validator
from tarnwick.cli.inputs import read_range
from tarnwick.cli.report import Invalid
from tarnwick.cli.schemas import SchemaReference, validator_for

# Whitespace in JSON is these four bytes only: a line of nothing else is
# blank and skipped; any other line (a form feed, a vertical tab) is a document.
JSON_WHITESPACE = b" \t\n\r"

# Codes whose value text is not the value at the error's path: a missing key
# has none, an extra key's text is the key itself, a malformed document's text
# is the parser's message.
NO_VALUE_CODES = frozenset({"missing_key", "missing_attribute", "json_invalid"})
KEY_CODES = frozenset({"extra_forbidden"})


@dataclass(frozen=True)
class Checker:
    reference: SchemaReference
    json_values: bool  # errors carry the JSON value found ("value"), not its text

    def validator(self) -> Validator:
        return validator_for(self.reference)


def value_at(document: Any, path: tuple) -> tuple[bool, Any]:
    """(found, the value at ``path`` in a parsed JSON document)."""
    for segment in path:
        try:
            document = document[segment]
        except (KeyError, IndexError, TypeError):
            return False, None
    return True, document


def with_json_values(document: bytes, errors: list[dict]) -> list[dict]:
    """The error items with "value" as the JSON value each is about, or without it where there is none."""
    try:
        parsed = json.loads(document)
        parsed_ok = True
    except (ValueError, RecursionError):
        parsed, parsed_ok = None, False
    for item in errors:
        del item["value"]
        path = tuple(item["path"])
        if item["code"] in KEY_CODES and path:
            item["value"] = path[-1]
        elif item["code"] not in NO_VALUE_CODES and parsed_ok:
            found, value = value_at(parsed, path)
            if found:
                item["value"] = value
    return errors


def document_errors(validator: Validator, document: bytes, json_values: bool = False) -> list[dict] | None:
    """The error items of an invalid document, or None when it is valid."""
    if validator.is_valid_json(document):
        return None
    try:
        validator.validate_json(document)
    except ValidationError as error:
        errors = [dict(item) for item in error.errors]
        return with_json_values(document, errors) if json_values else errors
    return None  # unreachable while the two entry points agree


def is_blank(line: bytes) -> bool:
    return not line.strip(JSON_WHITESPACE)


def check_lines(checker: Checker, lines: Iterable[bytes], first_line: int = 1) -> Iterator[Invalid]:
    """The invalid documents among JSON Lines; blank lines are skipped."""
    validator = checker.validator()
    is_valid_json = validator.is_valid_json
    for number, line in enumerate(lines, first_line):
        if is_valid_json(line) or is_blank(line):
            continue
        errors = document_errors(validator, line, checker.json_values)
        if errors is not None:
            yield Invalid(number, errors)


@dataclass(frozen=True)
class RangeTask:
    path: str
    start: int  # a line start
    end: int


@dataclass
class RangeResult:
    lines: int  # lines in the range
    invalid: list[Invalid]  # line numbers counted from the range's start


def check_range(checker: Checker, task: RangeTask) -> RangeResult:
    lines = 0

    def counted_lines() -> Iterator[bytes]:
        nonlocal lines
        for line in read_range(task.path, task.start, task.end):
            lines += 1
            yield line

    invalid = list(check_lines(checker, counted_lines()))
    return RangeResult(lines, invalid)
