"""Input files of the command line: what each FILE is and how its bytes are read.

A FILE is a whole JSON document (``.json`` and anything else), JSON Lines
(``.jsonl``/``.ndjson``, or any file with ``--lines``), or ``-`` for standard
input. A regular JSON Lines file can be cut into byte ranges that start and
end at line boundaries (``line_boundaries``), each read on its own
(``read_range``), so that several processes can share one file.
"""

from __future__ import annotations

import os
import sys
from dataclasses import dataclass
from typing import IO, Iterator

from tarnwick.cli.usage import UsageError

LINE_SUFFIXES = (".jsonl", ".ndjson")


@dataclass
class Source:
    name: str  # as given on the command line
    stream: IO[bytes]
    size: int | None  # bytes, for regular files
    lines: bool  # JSON Lines rather than one document


def unreadable(name: str, error: OSError) -> UsageError:
    return UsageError(f"cannot read {name}: {error.strerror or error}")


def open_sources(names: list[str], force_lines: bool) -> list[Source]:
    """Opens every FILE, or none: an unreadable one is a usage error."""
    sources: list[Source] = []
    for name in names:
        lines = force_lines or name.lower().endswith(LINE_SUFFIXES)
        if name == "-":
            sources.append(Source("-", sys.stdin.buffer, None, lines))
            continue
        try:
            stream = open(name, "rb")
        except OSError as error:
            close_sources(sources)
            raise unreadable(name, error) from None
        size = os.fstat(stream.fileno()).st_size if os.path.isfile(name) else None
        sources.append(Source(name, stream, size, lines))
    return sources


def close_sources(sources: list[Source]) -> None:
    for source in sources:
        if source.name != "-":
            source.stream.close()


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
