"""Checking on a Dask cluster: files with ``check_files``, bags of Python values with ``validate_bag``.

The work is what ``tarnwick check --jobs`` shares out (byte ranges of
uncompressed JSON Lines files, every other file whole), submitted to the
Dask scheduler as one task each. A task carries the schema reference
(``module:attribute``), never a validator: each worker process builds the
validator once per reference and keeps it, so the schema's module must be
importable on the workers. Results stream back as tasks finish and are
handed on in file and line order, so the client holds only what is waiting
to be reported. When a worker dies, Dask reruns its tasks; a result counts
once, from the run of the task that finished, so nothing is reported twice.

Needs ``dask[distributed]`` (``pip install tarnwick[dask]``), imported when
this module is.
"""

from __future__ import annotations

import logging
import operator
import os
from contextlib import contextmanager
from typing import Any, Callable, Iterable, Iterator

import dask.bag
from dask import delayed
from distributed import Client, LocalCluster, as_completed, get_client, get_worker
from distributed.scheduler import KilledWorker

from tarnwick import ValidationError
from tarnwick.cli.checking import Checker, Task, TaskResult, check_task
from tarnwick.cli.inputs import describe_all
from tarnwick.cli.report import Invalid
from tarnwick.cli.runs import DEFAULT_CHUNK_BYTES, events, plan
from tarnwick.cli.schemas import SchemaReference, parse_reference, validator_for
from tarnwick.cli.usage import UsageError

__all__ = ["UnreadableFiles", "check_files", "validate_bag"]


class UnreadableFiles(OSError):
    """Raised by ``check_files`` after every other file was checked: ``files`` maps each unreadable file to why."""

    def __init__(self, files: dict[str, str]) -> None:
        super().__init__("cannot read " + "; ".join(f"{name}: {why}" for name, why in files.items()))
        self.files = files


# --- on the workers -------------------------------------------------------


def worker_validator(reference: SchemaReference):
    """This worker's validator for ``reference``; a failure names the worker."""
    try:
        return validator_for(reference)
    except UsageError as error:
        raise UsageError(f"on worker {get_worker().address}: {error}") from None


def check_on_worker(task: Task, checker: Checker) -> TaskResult:
    worker_validator(checker.reference)
    return check_task(checker, task)


def invalid_items(values: Iterable[Any], reference: SchemaReference) -> tuple[int, list[tuple[int, list[dict]]]]:
    """(how many values, [(position, error items)] for the invalid ones) of one partition."""
    validator = worker_validator(reference)
    count = 0
    invalid = []
    for position, value in enumerate(values):
        count = position + 1
        if validator.is_valid(value):
            continue
        try:
            validator.validate(value)
        except ValidationError as error:
            invalid.append((position, [dict(item) for item in error.errors]))
    return count, invalid


def numbered(checked: tuple[int, list], offset: int) -> list[tuple[int, list[dict]]]:
    return [(offset + position, errors) for position, errors in checked[1]]


def count_of(checked: tuple[int, list]) -> int:
    return checked[0]


# --- on the client --------------------------------------------------------


def reference_of(schema: str | SchemaReference) -> SchemaReference:
    if isinstance(schema, SchemaReference):
        return schema
    if not isinstance(schema, str):
        raise TypeError(
            "schema must be a reference such as 'module:attribute' (a validator is not sent to workers: "
            f"each builds its own), not {type(schema).__name__}"
        )
    return parse_reference(schema)


def ordered_results(client: Client, checker: Checker, tasks: list[Task], done: Callable[[Task], None]) -> Iterator[TaskResult]:
    """The results of ``tasks`` in task order, as they finish on the cluster; ``done`` hears of each as it finishes."""
    futures = client.map(check_on_worker, tasks, checker=checker, pure=False)
    position_of = {future.key: position for position, future in enumerate(futures)}
    finished: dict[int, TaskResult] = {}
    next_position = 0
    try:
        for future in as_completed(futures):
            position = position_of[future.key]
            try:
                finished[position] = future.result()
            except KilledWorker as error:
                task = tasks[position]
                raise UsageError(f"checking {task.file.name} killed worker after worker: {error}") from None
            future.release()
            done(tasks[position])
            while next_position in finished:
                yield finished.pop(next_position)
                next_position += 1
    finally:  # a failure, or a consumer that stopped early: the rest of the work is not wanted
        pending = [future for future in futures if not future.done()]
        if pending and client.status == "running":
            client.cancel(pending)


@contextmanager
def connect(address: str) -> Iterator[Client]:
    """A client of the scheduler at ``address``, or of a local cluster started for the run (``local[:N]``)."""
    if address == "local" or address.startswith("local:"):
        count = address.partition(":")[2]
        if count and (not count.isdigit() or int(count) < 1):
            raise UsageError(f"--dask local:N needs a positive N, got {address!r}")
        workers = int(count) if count else os.cpu_count() or 1
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=":0", silence_logs=logging.ERROR) as cluster:
            with Client(cluster) as client:
                yield client
        return
    try:
        client = Client(address, timeout="10s")
    except OSError as error:
        raise UsageError(f"cannot reach the Dask scheduler at {address}: {error}") from None
    with client:
        yield client


def check_files(
    schema: str | SchemaReference,
    paths: list[str],
    client: Client | None = None,
    chunk_size: int = DEFAULT_CHUNK_BYTES,
    lines: bool = False,
) -> Iterator[dict]:
    """Checks files on a Dask cluster: an iterator of error records, in file and line order.

    ``schema`` is a reference as on the command line (``module:attribute``);
    ``paths`` are local paths or fsspec URLs that the workers can read, JSON
    Lines or one document each as for ``tarnwick check`` (``lines=True``
    reads every file as JSON Lines), compressed or not. ``client`` defaults
    to the current Dask client. Each record is what ``tarnwick check
    --format json`` prints for one error: ``file``, ``line`` (None for a
    whole-file document) and the error's items, with ``value`` the JSON
    value the error is about. Files that cannot be read to the end raise
    ``UnreadableFiles`` once the others are checked.
    """
    checker = Checker(reference_of(schema), json_values=True)
    files = describe_all(list(paths), lines)
    plans = [plan(file, chunk_size) for file in files]
    tasks = [task for tasks in plans for task in tasks]
    client = client or get_client()
    unreadable: dict[str, str] = {}
    results = ordered_results(client, checker, tasks, lambda task: None)
    for file, event in events(files, plans, results, lambda file: ()):
        if isinstance(event, Invalid):
            for item in event.errors:
                yield {"file": file.name, "line": event.line, **item}
        else:
            unreadable[file.name] = event.message
    if unreadable:
        raise UnreadableFiles(unreadable)


def validate_bag(bag: dask.bag.Bag, schema: str | SchemaReference) -> dask.bag.Bag:
    """A bag of ``(index, errors)`` for the invalid items of ``bag``, lazily.

    ``index`` is the item's position in the whole bag; ``errors`` are the
    error items ``ValidationError.errors`` would hold. Each partition is
    checked on its own; only the item counts of the partitions before it
    are needed to number its invalid items.
    """
    reference = reference_of(schema)
    checked = [delayed(invalid_items)(partition, reference) for partition in bag.to_delayed()]
    numbered_parts = []
    offset: Any = 0
    for part in checked:
        numbered_parts.append(delayed(numbered)(part, offset))
        offset = delayed(operator.add)(offset, delayed(count_of)(part))
    return dask.bag.from_delayed(numbered_parts)

