"""Report writers of the command line: one line per invalid document, or one JSON object per error.

The text form is ``FILE[:LINE]: MESSAGE; MESSAGE...``; the JSON form (``--format
json``) has one object per error with the file, the line and the error's
items.
"""

from __future__ import annotations

import json
from dataclasses import dataclass
from typing import IO


@dataclass
class Invalid:
    """One invalid document: where it is and its error items."""

    line: int | None  # 1-based, for JSON Lines; None for a whole-file document
    errors: list[dict]


class Reporter:
    """Writes invalid documents to ``out`` and counts them."""

    def __init__(self, out: IO[str], output_format: str) -> None:
        self.out = out
        self.format = output_format
        self.invalid = 0

    def report(self, name: str, found: Invalid) -> None:
        self.invalid += 1
        if self.format == "json":
            for item in found.errors:
                record = {"file": name, "line": found.line, **item}
                self.out.write(json.dumps(record, default=repr) + "\n")
            return
        where = name if found.line is None else f"{name}:{found.line}"
        # Each message names its path ("at age: expected int, got 'x' [int_type]").
        self.out.write(f"{where}: {'; '.join(item['message'] for item in found.errors)}\n")
