"""``tarnwick check SCHEMA FILE...``: check JSON and JSON Lines files against a schema.

Every invalid document is reported (one line each, or one JSON object per
error with ``--format json``); a malformed line is reported as
``json_invalid`` and the run goes on. Exit status: 0 when every document is
valid, 1 when some document is invalid, 2 for a usage error.

JSON Lines files are read line by line, so memory stays bounded whatever the
file's size. ``--jobs N`` splits a JSON Lines file into byte ranges that end
at line boundaries and checks them in N processes, each building its own
validator from the schema reference (validators are never pickled); the
results are reported in file order.
"""

from __future__ import annotations

import argparse
import functools
import multiprocessing
import sys
from typing import IO, Iterable, Iterator

from tarnwick.cli.checking import Checker, RangeTask, check_lines, check_range, document_errors
from tarnwick.cli.inputs import Source, close_sources, line_boundaries, open_sources, unreadable
from tarnwick.cli.progress import Progress
from tarnwick.cli.report import Invalid, Reporter
from tarnwick.cli.schemas import parse_reference
from tarnwick.cli.usage import positive

# A JSON Lines file is split into chunks of about this many bytes (or more,
# so that every process gets several), checked in order.
CHUNK_BYTES = 16 << 20


def add_parser(commands: argparse._SubParsersAction) -> None:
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
    check.set_defaults(run=run)


def counted(lines: Iterable[bytes], progress: Progress) -> Iterator[bytes]:
    for line in lines:
        progress.advance(len(line))
        yield line


def check_sequentially(checker: Checker, source: Source, reporter: Reporter, progress: Progress) -> None:
    if source.lines:
        for found in check_lines(checker, counted(source.stream, progress)):
            reporter.report(source.name, found)
    else:
        document = source.stream.read()
        errors = document_errors(checker.validator(), document, checker.json_values)
        if errors is not None:
            reporter.report(source.name, Invalid(None, errors))


def check_in_parallel(checker: Checker, source: Source, reporter: Reporter, progress: Progress, jobs: int) -> None:
    assert source.size is not None
    chunks = max(jobs * 4, source.size // CHUNK_BYTES)
    offsets = line_boundaries(source.name, source.size, chunks)
    tasks = [RangeTask(source.name, start, end) for start, end in zip(offsets, offsets[1:])]
    context = multiprocessing.get_context("spawn")
    lines_before = 0
    with context.Pool(jobs) as pool:
        for task, result in zip(tasks, pool.imap(functools.partial(check_range, checker), tasks)):
            for found in result.invalid:
                reporter.report(source.name, Invalid(lines_before + found.line, found.errors))
            lines_before += result.lines
            progress.advance(task.end - task.start, force=True)


def run(args: argparse.Namespace, out: IO[str]) -> int:
    checker = Checker(parse_reference(args.schema), json_values=args.format == "json")
    checker.validator()  # a bad schema is reported before any file is opened
    sources = open_sources(args.files, args.lines)
    reporter = Reporter(out, args.format)
    show = sys.stderr.isatty() and not args.no_progress
    try:
        for source in sources:
            reporter.progress = progress = Progress(source.size, source.name, show)
            try:
                if args.jobs > 1 and source.lines and source.size is not None:
                    check_in_parallel(checker, source, reporter, progress, args.jobs)
                else:
                    check_sequentially(checker, source, reporter, progress)
            finally:
                progress.close()
                reporter.progress = None
            out.flush()
    except OSError as error:
        raise unreadable(source.name, error) from None
    finally:
        close_sources(sources)
    return 1 if reporter.invalid else 0
