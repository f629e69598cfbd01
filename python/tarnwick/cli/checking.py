"""Checking documents and units of work, the same in any process.

``check_lines`` finds the invalid documents among JSON Lines;
``check_range`` is one unit of the work a process pool (``--jobs``) shares
out: a byte range of a JSON Lines file, checked with the worker's own
validator for the schema reference, which each process builds once.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Iterable, Iterator

from tarnwick import ValidationError, Validator
from tarnwick.cli.inputs import read_range
from tarnwick.cli.report import Invalid
from tarnwick.cli.schemas import SchemaReference, validator_for


def document_errors(validator: Validator, document: bytes) -> list[dict] | None:
    """The error items of an invalid document, or None when it is valid."""
    if validator.is_valid_json(document):
        return None
    try:
        validator.validate_json(document)
    except ValidationError as error:
        return [dict(item) for item in error.errors]
    return None  # unreachable while the two entry points agree


def check_lines(validator: Validator, lines: Iterable[bytes], first_line: int = 1) -> Iterator[Invalid]:
    """The invalid documents among JSON Lines; blank lines are skipped."""
    is_valid_json = validator.is_valid_json
    for number, line in enumerate(lines, first_line):
        if is_valid_json(line) or line.isspace():
            continue
        errors = document_errors(validator, line)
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


def check_range(reference: SchemaReference, task: RangeTask) -> RangeResult:
    validator = validator_for(reference)
    lines = 0

    def counted_lines() -> Iterator[bytes]:
        nonlocal lines
        for line in read_range(task.path, task.start, task.end):
            lines += 1
            yield line

    invalid = list(check_lines(validator, counted_lines()))
    return RangeResult(lines, invalid)
