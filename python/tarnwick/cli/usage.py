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


BYTE_UNITS = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30}


def byte_size(text: str) -> int:
    """An argparse type: a positive number of bytes, with an optional K, M or G (powers of 1024)."""
    digits, unit = text.rstrip("KMGkmg"), text[len(text.rstrip("KMGkmg")):].upper()
    if unit not in BYTE_UNITS or not digits.isdigit() or int(digits) < 1:
        raise argparse.ArgumentTypeError(f"expected a positive number of bytes such as 65536 or 64M, got {text!r}")
    return int(digits) * BYTE_UNITS[unit]
