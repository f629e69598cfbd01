"""Usage errors of the command line: a bad argument, schema reference or input file.

Any command raises ``UsageError`` for what the user has to fix; ``main``
prints it as one ``tarnwick: error: ...`` line and exits with status 2.
"""

from __future__ import annotations

import argparse


class UsageError(Exception):
    """A bad schema reference or an unreadable file: exit status 2."""


def positive(text: str) -> int:
    """An argparse type: a positive integer."""
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"expected a positive integer, got {text!r}")
    return value
