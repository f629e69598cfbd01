"""Report writers of the command line: one line per invalid document, or one JSON object per error.

The text form is ``FILE[:LINE]: MESSAGE; MESSAGE...``, with every control
character escaped, so that one invalid document is one line whatever its
keys and values hold (a document cannot write lines of its own into the
report). The JSON form (``--format json``) has one object per error: the
file, the line and the error's items, with ``value`` the JSON value the error
is about (absent where there is none: a missing key, a malformed document).
A file that cannot be read to the end is a usage error, written to standard
error in its place. Lines go through the progress bar, which steps aside
while they are written.
"""

from __future__ import annotations

import json
import re
import sys
from dataclasses import dataclass
from typing import IO, Iterable

from tarnwick.cli.progress import Progress

# C0 and C1 controls, DEL, the Unicode line and paragraph separators, and lone
# surrogates (a file name's undecodable bytes), which no output encoding takes.
CONTROL_CHARACTERS = re.compile("[\x00-\x1f\x7f-\x9f\u2028\u2029\ud800-\udfff]")
SHORT_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


@dataclass
class Invalid:
    """One invalid document: where it is and its error items."""

    line: int | None  # 1-based, for JSON Lines; None for a whole-file document
    errors: list[dict]


@dataclass
class Unreadable:
    """A file that could not be read to the end (a read error, corrupt compressed data)."""

    message: str


def escaped_character(match: re.Match) -> str:
    character = match.group()
    if character in SHORT_ESCAPES:
        return SHORT_ESCAPES[character]
    code = ord(character)
    return f"\\x{code:02x}" if code < 0x100 else f"\\u{code:04x}"


def one_line(text: str) -> str:
    return CONTROL_CHARACTERS.sub(escaped_character, text)


class Reporter:
    """Writes invalid documents to ``out`` and counts them."""

    def __init__(self, out: IO[str], output_format: str) -> None:
        self.out = out
        self.format = output_format
        self.invalid = 0  # invalid documents reported
        self.unreadable = 0  # files that could not be read to the end
        self.progress: Progress | None = None  # the bar drawn while a file is checked

    def render(self, name: str, found: Invalid) -> str:
        if self.format == "json":
            return "".join(
                json.dumps({"file": name, "line": found.line, **item}) + "\n" for item in found.errors
            )
        where = name if found.line is None else f"{name}:{found.line}"
        # Each message names its path ("at age: expected int, got 'x' [int_type]").
        return one_line(f"{where}: {'; '.join(item['message'] for item in found.errors)}") + "\n"

    def write(self, stream: IO[str], text: str) -> None:
        if self.progress is not None:
            self.progress.write(stream, text)
        else:
            stream.write(text)

    def report(self, name: str, found: Invalid) -> None:
        self.invalid += 1
        self.write(self.out, self.render(name, found))

    def report_unreadable(self, name: str, failure: Unreadable) -> None:
        """A usage error, on standard error, in its place among the report's lines."""
        self.unreadable += 1
        self.out.flush()
        self.write(sys.stderr, one_line(f"tarnwick: error: cannot read {name}: {failure.message}") + "\n")

    def report_all(self, events: Iterable[tuple]) -> None:
        """Reports each (file, Invalid or Unreadable) event."""
        for file, event in events:
            if isinstance(event, Invalid):
                self.report(file.name, event)
            else:
                self.report_unreadable(file.name, event)
        self.out.flush()
