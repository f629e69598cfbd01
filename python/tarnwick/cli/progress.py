"""The progress bar of the command line: bytes checked, on standard error.

Shown only when standard error is a terminal and tqdm is installed (the
``progress`` extra); otherwise it draws nothing. Report lines written while
a bar is shown go through ``write``, which takes the bar off the line first.
"""

from __future__ import annotations

import sys
from typing import IO

PROGRESS_STEP_BYTES = 1 << 20  # the bar is redrawn at most once per this many bytes


class Progress:
    def __init__(self, total: int | None, name: str, enabled: bool) -> None:
        self.bar = None
        self.pending = 0
        if not enabled:
            return
        try:
            from tqdm import tqdm
        except ImportError:
            return
        self.bar = tqdm(total=total, desc=name, unit="B", unit_scale=True, file=sys.stderr, leave=False)

    @property
    def enabled(self) -> bool:
        return self.bar is not None

    def advance(self, count: int, force: bool = False) -> None:
        if self.bar is None:
            return
        self.pending += count
        if force or self.pending >= PROGRESS_STEP_BYTES:
            self.bar.update(self.pending)
            self.pending = 0

    def write(self, out: IO[str], text: str) -> None:
        """Writes ``text`` to ``out`` on lines of its own, never onto the bar when both share a terminal."""
        if self.bar is None or not out.isatty():
            out.write(text)
            return
        self.bar.clear()
        self.bar.fp.flush()  # the bar's last carriage return, before the text
        out.write(text)
        out.flush()
        self.bar.refresh()

    def close(self) -> None:
        if self.bar is not None:
            self.advance(0, force=True)
            self.bar.close()
