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
from tarnwick.cli.inputs import InputFile, open_input, read_errors, read_range, reason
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
# Codes about the call rather than a value: their text ("200 more") stays.
TEXT_CODES = frozenset({"too_many_errors"})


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
        if item["code"] in TEXT_CODES:
            continue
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
class Task:
    """A unit of work: a byte range of a splittable JSON Lines file, or a whole file."""

    file: InputFile
    start: int = 0
    end: int | None = None  # None: the whole file, read from its start

    @property
    def stored_bytes(self) -> int:
        """The bytes of the file this task reads, as stored: what it adds to the progress."""
        if self.end is not None:
            return self.end - self.start
        return self.file.size or 0


@dataclass
class TaskResult:
    lines: int  # lines read
    invalid: list[Invalid]  # line numbers counted from the task's first line
    unreadable: str | None = None  # why the file could not be read to the end


def check_task(checker: Checker, task: Task) -> TaskResult:
    """Checks one task in this process; a read failure ends it with what was found so far."""
    validator = checker.validator()
    lines = 0
    invalid: list[Invalid] = []

    def counted(stream: Iterable[bytes]) -> Iterator[bytes]:
        nonlocal lines
        for line in stream:
            lines += 1
            yield line

    try:
        with open_input(task.file) as opened:
            if not task.file.lines:
                errors = document_errors(validator, opened.stream.read(), checker.json_values)
                invalid = [] if errors is None else [Invalid(None, errors)]
            else:
                stream = opened.stream if task.end is None else read_range(opened.stream, task.start, task.end)
                for found in check_lines(checker, counted(stream)):
                    invalid.append(found)
    except read_errors() as error:
        return TaskResult(lines, invalid, reason(error))
    return TaskResult(lines, invalid)
