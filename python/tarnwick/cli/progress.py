"""The progress bar of the command line: bytes checked, on standard error.

Shown only when standard error is a terminal and tqdm is installed (the
``progress`` extra); otherwise every method does nothing.
"""

from __future__ import annotations

import sys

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

    def advance(self, count: int, force: bool = False) -> None:
        if self.bar is None:
            return
        self.pending += count
        if force or self.pending >= PROGRESS_STEP_BYTES:
            self.bar.update(self.pending)
            self.pending = 0

    def close(self) -> None:
        if self.bar is not None:
            self.advance(0, force=True)
            self.bar.close()
