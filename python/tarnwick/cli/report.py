"""Report writers of the command line: one line per invalid document, or one JSON object per error.

The text form is ``FILE[:LINE]: MESSAGE; MESSAGE...``, with every control
character escaped, so that one invalid document is one line whatever its
keys and values hold (a document cannot write lines of its own into the
report). The JSON form (``--format json``) has one object per error: the
file, the line and the error's items, with ``value`` the JSON value the error
is about (absent where there is none: a missing key, a malformed document).
Lines go through the progress bar, which steps aside while they are written.
"""

from __future__ import annotations

import json
import re
from dataclasses import dataclass
from typing import IO

from tarnwick.cli.progress import Progress

# C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
CONTROL_CHARACTERS = re.compile("[\x00-\x1f\x7f-\x9f\u2028\u2029]")
SHORT_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


@dataclass
class Invalid:
    """One invalid document: where it is and its error items."""

    line: int | None  # 1-based, for JSON Lines; None for a whole-file document
    errors: list[dict]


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
        self.invalid = 0
        self.progress: Progress | None = None  # the bar drawn while a file is checked

    def render(self, name: str, found: Invalid) -> str:
        if self.format == "json":
            return "".join(
                json.dumps({"file": name, "line": found.line, **item}) + "\n" for item in found.errors
            )
        where = name if found.line is None else f"{name}:{found.line}"
        # Each message names its path ("at age: expected int, got 'x' [int_type]").
        return one_line(f"{where}: {'; '.join(item['message'] for item in found.errors)}") + "\n"

    def report(self, name: str, found: Invalid) -> None:
        self.invalid += 1
        text = self.render(name, found)
        if self.progress is not None:
            self.progress.write(self.out, text)
        else:
            self.out.write(text)
