"""``tarnwick check SCHEMA FILE...``: check JSON and JSON Lines files against a schema.

Every invalid document is reported (one line each, or one JSON object per
error with ``--format json``); a malformed line is reported as
``json_invalid`` and the run goes on. Exit status: 0 when every document is
valid, 1 when some document is invalid, 2 for a usage error, including a
file that cannot be read to the end (the other files are still checked).

Files are read as streams, so memory stays bounded whatever their size.
``--jobs N`` shares the work out to N processes and ``--dask ADDRESS`` to a
Dask cluster: each uncompressed JSON Lines file in byte ranges
(``--chunk-size``), every other file whole. Each process builds its own
validator from the schema reference (validators are never pickled), and the
report is the same as from one process: file order, then line order.
"""

from __future__ import annotations

import argparse
import functools
import multiprocessing
import sys
from concurrent.futures import ProcessPoolExecutor
from concurrent.futures.process import BrokenProcessPool
from typing import IO, Callable, Iterable, Iterator

from tarnwick.cli.checking import Checker, Task, TaskResult, check_lines, check_task, document_errors
from tarnwick.cli.inputs import InputFile, Opened, describe_all, open_input, read_errors, reason
from tarnwick.cli.progress import Progress
from tarnwick.cli.report import Invalid, Reporter, Unreadable
from tarnwick.cli.runs import DEFAULT_CHUNK_BYTES, Event, events, plan
from tarnwick.cli.schemas import add_draft_argument, parse_reference
from tarnwick.cli.usage import UsageError, byte_size, positive

# Without --chunk-size, --jobs cuts a file into ranges of at most this many
# bytes, and small enough that every process gets several.
JOBS_CHUNK_BYTES = 16 << 20


def add_parser(commands: argparse._SubParsersAction) -> None:
    check = commands.add_parser(
        "check",
        help="check JSON and JSON Lines files against a schema",
        description="Check JSON documents against a schema. Exit status: 0 all valid, 1 some invalid, 2 usage error.",
    )
    check.add_argument("schema", metavar="SCHEMA",
                       help="module:attribute naming a Validator or a schema, or a JSON Schema file (.json)")
    check.add_argument(
        "files",
        metavar="FILE",
        nargs="+",
        help=".json (one document), .jsonl/.ndjson (one document per line), either compressed "
        "(.gz, .bz2, .xz, .zst), an fsspec URL, or - for standard input",
    )
    check.add_argument("--format", choices=("text", "json"), default="text", help="output format (default: text)")
    check.add_argument("--lines", action="store_true", help="read every FILE, standard input included, as JSON Lines")
    check.add_argument("--jobs", type=positive, default=1, metavar="N", help="processes to check with")
    check.add_argument(
        "--dask", metavar="ADDRESS",
        help="check on the Dask cluster whose scheduler is at ADDRESS (tcp://host:8786), "
        "or on a local cluster of N worker processes started for the run (local[:N])",
    )
    check.add_argument(
        "--chunk-size", type=byte_size, metavar="BYTES",
        help="bytes of a JSON Lines file per task with --jobs or --dask (64M with --dask)",
    )
    check.add_argument("--no-progress", action="store_true", help="never show a progress bar")
    add_draft_argument(check)
    check.set_defaults(run=run)


def counted(opened: Opened, progress: Progress) -> Iterator[bytes]:
    """The lines of ``opened``, advancing ``progress`` by the bytes read as stored."""
    if not progress.enabled:
        yield from opened.stream
    elif opened.stream is opened.stored:
        for line in opened.stream:
            progress.advance(len(line))
            yield line
    else:
        done = 0
        for line in opened.stream:
            position = opened.stored.tell()
            progress.advance(position - done)
            done = position
            yield line


def check_here(checker: Checker, file: InputFile, progress: Progress) -> Iterator[Event]:
    """Checks ``file`` in this process, line by line."""
    try:
        with open_input(file) as opened:
            if file.lines:
                for found in check_lines(checker, counted(opened, progress)):
                    yield file, found
            else:
                document = opened.stream.read()
                progress.advance(file.size or 0)
                errors = document_errors(checker.validator(), document, checker.json_values)
                if errors is not None:
                    yield file, Invalid(None, errors)
    except read_errors() as error:
        yield file, Unreadable(reason(error))


def pool_results(checker: Checker, jobs: int, tasks: list[Task], done: Callable[[Task], None]) -> Iterator[TaskResult]:
    """The results of ``tasks`` checked by ``jobs`` worker processes, in task order.

    However the run ends (a usage error from a worker, an interrupt, a reader
    that stops early), the pool is shut down gracefully: tasks not yet started
    are cancelled and the workers finish their current task and exit. Workers
    are never killed mid-task, since a worker killed while it holds the
    result queue's lock would leave the shutdown waiting forever.
    """
    pool = ProcessPoolExecutor(jobs, mp_context=multiprocessing.get_context("spawn"))
    try:
        for task, result in zip(tasks, pool.map(functools.partial(check_task, checker), tasks)):
            done(task)
            yield result
    except BrokenProcessPool:
        raise UsageError("a worker process ended abruptly (did the schema module exit or crash?)") from None
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def chunk_bytes_for_jobs(file: InputFile, jobs: int) -> int:
    return max(1, min(JOBS_CHUNK_BYTES, -(-(file.size or 0) // (jobs * 4))))


def run_label(files: list[InputFile]) -> str:
    return files[0].name if len(files) == 1 else f"{len(files)} files"


def total_size(files: list[InputFile]) -> int | None:
    sizes = [file.size for file in files]
    return None if None in sizes else sum(sizes)  # type: ignore[arg-type]


def parallel_events(args: argparse.Namespace, checker: Checker, files: list[InputFile], progress: Progress) -> Iterator[Event]:
    """The events of a run whose tasks go to a process pool or a Dask cluster."""
    if args.dask:
        chunk = args.chunk_size or DEFAULT_CHUNK_BYTES
        plans = [plan(file, chunk) for file in files]
    else:
        plans = [plan(file, args.chunk_size or chunk_bytes_for_jobs(file, args.jobs)) for file in files]
    tasks = [task for tasks in plans for task in tasks]

    def done(task: Task) -> None:
        progress.advance(task.stored_bytes, force=True)

    def here(file: InputFile) -> Iterable[Event]:
        return check_here(checker, file, progress)

    if not args.dask:
        yield from events(files, plans, pool_results(checker, args.jobs, tasks, done), here)
        return
    try:
        from tarnwick import dask as on_dask
    except ImportError as error:
        raise UsageError(f"--dask needs dask.distributed (pip install tarnwick[dask]): {error}") from None
    with on_dask.connect(args.dask) as client:
        yield from events(files, plans, on_dask.ordered_results(client, checker, tasks, done), here)


def run(args: argparse.Namespace, out: IO[str]) -> int:
    checker = Checker(parse_reference(args.schema, args.draft), json_values=args.format == "json")
    checker.validator()  # a bad schema is reported before any file is read
    files = describe_all(args.files, args.lines)
    reporter = Reporter(out, args.format)
    show = sys.stderr.isatty() and not args.no_progress
    if args.jobs > 1 or args.dask:
        reporter.progress = progress = Progress(total_size(files), run_label(files), show)
        try:
            reporter.report_all(parallel_events(args, checker, files, progress))
        finally:
            progress.close()
    else:
        for file in files:
            reporter.progress = progress = Progress(file.size, file.name, show)
            try:
                reporter.report_all(check_here(checker, file, progress))
            finally:
                progress.close()
    if reporter.unreadable:
        return 2
    return 1 if reporter.invalid else 0
