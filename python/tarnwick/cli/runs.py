"""A check run: input files planned into tasks, and results put back in file and line order.

Whatever runs the tasks (this process, a process pool, a Dask cluster) hands
their results back in task order; ``events`` turns them into what is
reported: each invalid document with its line number within its file, and
each file that could not be read to the end. A file that cannot be planned
(standard input) is checked where the run is, in its turn.
"""

from __future__ import annotations

from typing import Callable, Iterable, Iterator

from tarnwick.cli.checking import Task, TaskResult
from tarnwick.cli.inputs import STANDARD_INPUT, InputFile
from tarnwick.cli.report import Invalid, Unreadable

# The size of a byte range of a JSON Lines file that a Dask task checks.
DEFAULT_CHUNK_BYTES = 64 << 20


Event = tuple[InputFile, "Invalid | Unreadable"]


def plan(file: InputFile, chunk_bytes: int) -> list[Task]:
    """The tasks that check ``file``: byte ranges of about ``chunk_bytes``, or the whole file."""
    if file.name == STANDARD_INPUT:
        return []
    if not file.splittable:
        return [Task(file)]
    assert file.size is not None
    return [Task(file, start, min(start + chunk_bytes, file.size)) for start in range(0, max(file.size, 1), chunk_bytes)]


def events(
    files: list[InputFile],
    plans: list[list[Task]],
    results: Iterator[TaskResult],
    check_here: Callable[[InputFile], Iterable[Event]],
) -> Iterator[Event]:
    """What to report, in file order then line order, from the results of ``plans``' tasks in task order."""
    for file, tasks in zip(files, plans):
        if file.name == STANDARD_INPUT:
            yield from check_here(file)
            continue
        lines_before = 0
        failed = False
        for _ in tasks:
            result = next(results)
            if failed:
                continue  # the file already counts as unreadable; its line numbers are lost
            for found in result.invalid:
                line = None if found.line is None else lines_before + found.line
                yield file, Invalid(line, found.errors)
            lines_before += result.lines
            if result.unreadable is not None:
                failed = True
                yield file, Unreadable(result.unreadable)
