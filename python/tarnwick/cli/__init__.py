"""The ``tarnwick`` command line (also ``python -m tarnwick``).

One module per command: each has ``add_parser(commands)``, which adds its
subcommand to the parser and sets ``run(args, out) -> exit status`` as the
subcommand's default. Adding a command is adding its module to ``COMMANDS``.
Shared parts: ``schemas`` (SCHEMA arguments), ``inputs`` (input files),
``report`` (report writers), ``progress`` and ``usage`` (exit status 2).
"""

from __future__ import annotations

import argparse
import os
import sys

from tarnwick.cli import check, compat
from tarnwick.cli.usage import UsageError

COMMANDS = (check, compat)


def parser() -> argparse.ArgumentParser:
    top = argparse.ArgumentParser(prog="tarnwick", description="Validate data against tarnwick schemas, and check schema changes.")
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for command in COMMANDS:
        command.add_parser(commands)
    return top


def main(argv: list[str] | None = None) -> int:
    args = parser().parse_args(argv)
    try:
        return args.run(args, sys.stdout)
    except UsageError as error:
        print(f"tarnwick: error: {error}", file=sys.stderr)
        return 2
    except BrokenPipeError:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())  # no second error when the interpreter flushes
        return 1
    except KeyboardInterrupt:
        return 130
