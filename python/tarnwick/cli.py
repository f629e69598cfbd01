"""The ``tarnwick`` command line: check JSON and JSON Lines files against a schema.

``tarnwick check SCHEMA FILE...`` imports ``SCHEMA`` (``module:attribute``,
a ``Validator`` or anything ``Validator(...)`` accepts) and checks every
document: a ``.jsonl``/``.ndjson`` file (or any file with ``--lines``) holds
one document per line, any other file one document, and ``-`` is standard
input. Invalid documents are reported one line each (or one JSON object per
error with ``--format json``); malformed lines are reported as
``json_invalid`` and the run goes on. Exit status: 0 when every document is
valid, 1 when some document is invalid, 2 for a usage error.

JSON Lines files are read line by line, so memory stays bounded whatever the
file's size. ``--jobs N`` splits a JSON Lines file into byte ranges that end
at line boundaries and checks them in N processes, each importing the schema
and building its own validator (validators are never pickled).
"""

from __future__ import annotations

import argparse
import importlib
import json
import multiprocessing
import os
import sys
from dataclasses import dataclass
from typing import IO, Iterable, Iterator

from tarnwick import ValidationError, Validator

LINE_SUFFIXES = (".jsonl", ".ndjson")
# A JSON Lines file is split into chunks of about this many bytes (or more,
# so that every process gets several), checked in order.
CHUNK_BYTES = 16 << 20
PROGRESS_STEP_BYTES = 1 << 20


class UsageError(Exception):
    """A bad schema reference or an unreadable file: exit status 2."""


@dataclass
class Invalid:
    """One invalid document: where it is and its error items."""

    line: int | None  # 1-based, for JSON Lines; None for a whole-file document
    errors: list[dict]


def resolve_schema(reference: str) -> Validator:
    """The validator named by ``module:attribute`` (the attribute may be dotted)."""
    module_name, colon, attribute = reference.partition(":")
    if not colon or not module_name or not attribute:
        raise UsageError(f"schema reference {reference!r} must be written module:attribute")
    if os.getcwd() not in sys.path:
        sys.path.insert(0, os.getcwd())
    try:
        target = importlib.import_module(module_name)
    except Exception as error:  # the user's module may raise anything on import
        raise UsageError(f"cannot import module {module_name!r}: {type(error).__name__}: {error}") from None
    for part in attribute.split("."):
        try:
            target = getattr(target, part)
        except AttributeError:
            raise UsageError(f"{module_name!r} has no attribute {attribute!r}") from None
    if isinstance(target, Validator):
        return target
    try:
        return Validator(target)
    except Exception as error:
        raise UsageError(f"{reference} is not a schema: {type(error).__name__}: {error}") from None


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


def read_range(path: str, start: int, end: int) -> Iterator[bytes]:
    """The lines of ``path`` from byte ``start`` (a line start) up to byte ``end``."""
    with open(path, "rb") as stream:
        stream.seek(start)
        remaining = end - start
        for line in stream:
            if remaining <= 0:
                return
            remaining -= len(line)
            yield line


def line_boundaries(path: str, size: int, chunks: int) -> list[int]:
    """Offsets cutting ``path`` into about ``chunks`` ranges, each at a line start."""
    offsets = [0]
    with open(path, "rb") as stream:
        for k in range(1, chunks):
            target = max(size * k // chunks, offsets[-1])
            stream.seek(target)
            if target > 0:
                stream.seek(target - 1)
                stream.readline()  # to the end of the line holding target - 1
            offset = stream.tell()
            if offset >= size:
                break
            if offset > offsets[-1]:
                offsets.append(offset)
    if size > offsets[-1]:
        offsets.append(size)
    return offsets


# --- worker processes -----------------------------------------------------

_worker_validator: Validator | None = None
_worker_error: UsageError | None = None


def _start_worker(reference: str) -> None:
    # A failing initializer would make the pool start workers forever, so the
    # error waits for the first task, which hands it to the parent.
    global _worker_validator, _worker_error
    try:
        _worker_validator = resolve_schema(reference)
    except UsageError as error:
        _worker_error = error


def _check_range(task: tuple[str, int, int]) -> tuple[int, list[tuple[int, list[dict]]]]:
    """Checks one byte range: its line count and its invalid documents, by line within the range."""
    path, start, end = task
    if _worker_validator is None:
        raise _worker_error or UsageError("the schema could not be built in a worker process")
    lines = 0

    def counted_lines() -> Iterator[bytes]:
        nonlocal lines
        for line in read_range(path, start, end):
            lines += 1
            yield line

    invalid = [(found.line, found.errors) for found in check_lines(_worker_validator, counted_lines())]
    return lines, invalid


# --- reporting ------------------------------------------------------------


class Reporter:
    """Writes invalid documents to ``out`` and counts documents."""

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


class Progress:
    """A byte-counting progress bar on standard error, shown only on a terminal with tqdm installed."""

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


# --- the check command ----------------------------------------------------


@dataclass
class Source:
    name: str  # as given on the command line
    stream: IO[bytes]
    size: int | None  # bytes, for regular files
    lines: bool


def open_sources(names: list[str], force_lines: bool) -> list[Source]:
    sources = []
    for name in names:
        lines = force_lines or name.lower().endswith(LINE_SUFFIXES)
        if name == "-":
            sources.append(Source("-", sys.stdin.buffer, None, lines))
            continue
        try:
            stream = open(name, "rb")
        except OSError as error:
            for source in sources:
                if source.name != "-":
                    source.stream.close()
            raise UsageError(f"cannot read {name}: {error.strerror or error}") from None
        size = os.fstat(stream.fileno()).st_size if os.path.isfile(name) else None
        sources.append(Source(name, stream, size, lines))
    return sources


def counted(lines: Iterable[bytes], progress: Progress) -> Iterator[bytes]:
    for line in lines:
        progress.advance(len(line))
        yield line


def check_source_sequentially(validator: Validator, source: Source, reporter: Reporter, show: bool) -> None:
    progress = Progress(source.size, source.name, show)
    try:
        if source.lines:
            for found in check_lines(validator, counted(source.stream, progress)):
                reporter.report(source.name, found)
        else:
            document = source.stream.read()
            errors = document_errors(validator, document)
            if errors is not None:
                reporter.report(source.name, Invalid(None, errors))
    finally:
        progress.close()


def check_source_in_parallel(reference: str, source: Source, reporter: Reporter, jobs: int, show: bool) -> None:
    assert source.size is not None
    chunks = max(jobs * 4, source.size // CHUNK_BYTES)
    offsets = line_boundaries(source.name, source.size, chunks)
    tasks = [(source.name, start, end) for start, end in zip(offsets, offsets[1:])]
    progress = Progress(source.size, source.name, show)
    context = multiprocessing.get_context("spawn")
    lines_before = 0
    try:
        with context.Pool(jobs, initializer=_start_worker, initargs=(reference,)) as pool:
            for (start, end), (lines, invalid) in zip(zip(offsets, offsets[1:]), pool.imap(_check_range, tasks)):
                for number, errors in invalid:
                    reporter.report(source.name, Invalid(lines_before + number, errors))
                lines_before += lines
                progress.advance(end - start, force=True)
    finally:
        progress.close()


def run_check(args: argparse.Namespace, out: IO[str]) -> int:
    validator = resolve_schema(args.schema)
    sources = open_sources(args.files, args.lines)
    reporter = Reporter(out, args.format)
    show = sys.stderr.isatty() and not args.no_progress
    try:
        for source in sources:
            parallel = args.jobs > 1 and source.lines and source.size is not None
            if parallel:
                check_source_in_parallel(args.schema, source, reporter, args.jobs, show)
            else:
                check_source_sequentially(validator, source, reporter, show)
            out.flush()
    except OSError as error:
        raise UsageError(f"cannot read {source.name}: {error.strerror or error}") from None
    finally:
        for source in sources:
            if source.name != "-":
                source.stream.close()
    return 1 if reporter.invalid else 0


def positive(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"expected a positive integer, got {text!r}")
    return value


def parser() -> argparse.ArgumentParser:
    top = argparse.ArgumentParser(prog="tarnwick", description="Validate data against tarnwick schemas.")
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")
    check = commands.add_parser(
        "check",
        help="check JSON and JSON Lines files against a schema",
        description="Check JSON documents against a schema. Exit status: 0 all valid, 1 some invalid, 2 usage error.",
    )
    check.add_argument("schema", metavar="SCHEMA", help="module:attribute naming a Validator or a schema")
    check.add_argument(
        "files",
        metavar="FILE",
        nargs="+",
        help=".json (one document), .jsonl/.ndjson (one document per line), or - for standard input",
    )
    check.add_argument("--format", choices=("text", "json"), default="text", help="output format (default: text)")
    check.add_argument("--lines", action="store_true", help="read every FILE, standard input included, as JSON Lines")
    check.add_argument("--jobs", type=positive, default=1, metavar="N", help="processes for a JSON Lines file")
    check.add_argument("--no-progress", action="store_true", help="never show a progress bar")
    return top


def main(argv: list[str] | None = None) -> int:
    args = parser().parse_args(argv)
    try:
        return run_check(args, sys.stdout)
    except UsageError as error:
        print(f"tarnwick: error: {error}", file=sys.stderr)
        return 2
    except BrokenPipeError:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())  # no second error when the interpreter flushes
        return 1
    except KeyboardInterrupt:
        return 130
