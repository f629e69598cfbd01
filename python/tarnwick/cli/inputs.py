"""Input files of the command line: what each FILE is and how its bytes are read, in any process.

A FILE is a local path, an fsspec URL (``s3://``, ``gs://``, ``file://``,
``memory://``: needs fsspec and the filesystem's own package), or ``-`` for
standard input. A name ending in ``.gz``, ``.bz2``, ``.xz`` or ``.zst`` is
decompressed while it is read (``.zst`` needs the zstandard package). A file
is JSON Lines when its name, less that suffix, ends in ``.jsonl`` or
``.ndjson`` (or with ``--lines``); otherwise it holds one document.

An uncompressed JSON Lines file can be cut at any byte offsets: a range holds
the lines that start inside it (``read_range``), so ranges are planned
without reading the file, and each is read on its own, in any process. A
compressed file cannot be cut: it is read from its start.
"""

from __future__ import annotations

import errno
import os
import stat
import sys
from contextlib import contextmanager
from dataclasses import dataclass
from typing import IO, Iterator

from tarnwick.cli.compressed import DECOMPRESSORS, SUFFIXES, corrupt_data_errors, zstandard_module
from tarnwick.cli.usage import UsageError

LINE_SUFFIXES = (".jsonl", ".ndjson")
STANDARD_INPUT = "-"


@dataclass(frozen=True)
class InputFile:
    name: str  # as given: a path, a URL, or "-"
    lines: bool  # JSON Lines rather than one document
    compression: str | None  # a value of compressed.SUFFIXES
    size: int | None  # bytes as stored (compressed), when known

    @property
    def splittable(self) -> bool:
        """Whether byte ranges of the file can be checked on their own."""
        return self.lines and self.compression is None and self.size is not None


def is_url(name: str) -> bool:
    return "://" in name


def compression_of(name: str) -> str | None:
    return SUFFIXES.get(os.path.splitext(name.lower())[1])


def reason(error: BaseException) -> str:
    """Why a read failed, in a few words."""
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    return str(error) or type(error).__name__


def unreadable(name: str, error: BaseException) -> UsageError:
    return UsageError(f"cannot read {name}: {reason(error)}")


def fsspec_module():
    try:
        import fsspec
    except ImportError:
        return None
    return fsspec


def read_errors() -> tuple[type[BaseException], ...]:
    """The exceptions that mean a file cannot be read on: I/O errors and damaged compressed data."""
    return (OSError, EOFError) + corrupt_data_errors()


def stored_size(name: str) -> int | None:
    """The size of a readable file or URL, None when it has none (a pipe); raises OSError or UsageError."""
    if not is_url(name):  # not opened here: a pipe is read once, later
        status = os.stat(name)
        if stat.S_ISDIR(status.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), name)
        if not os.access(name, os.R_OK):
            raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), name)
        return status.st_size if stat.S_ISREG(status.st_mode) else None
    fsspec = fsspec_module()
    if fsspec is None:
        raise UsageError(f"cannot read {name}: reading URLs needs fsspec (pip install tarnwick[fsspec])")
    filesystem, path = fsspec.core.url_to_fs(name)
    info = filesystem.info(path)
    if info.get("type") == "directory":
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), name)
    return info.get("size")


def describe(name: str, force_lines: bool) -> InputFile:
    """What the FILE argument ``name`` is; an unreadable one is a usage error."""
    compression = None if name == STANDARD_INPUT else compression_of(name)
    plain_name = name[: len(name) - len(os.path.splitext(name)[1])] if compression else name
    lines = force_lines or plain_name.lower().endswith(LINE_SUFFIXES)
    if name == STANDARD_INPUT:
        return InputFile(name, lines, None, None)
    if compression == "zstd" and zstandard_module() is None:
        raise UsageError(f"cannot read {name}: reading .zst files needs zstandard (pip install tarnwick[zstd])")
    try:
        size = stored_size(name)
    except OSError as error:
        raise unreadable(name, error) from None
    except (ImportError, ValueError) as error:  # an unknown protocol, or its filesystem is not installed
        raise UsageError(f"cannot read {name}: {error}") from None
    return InputFile(name, lines, compression, size)


def describe_all(names: list[str], force_lines: bool) -> list[InputFile]:
    return [describe(name, force_lines) for name in names]


def open_stored(name: str) -> IO[bytes]:
    """The file's bytes as stored."""
    if not is_url(name):
        return open(name, "rb")
    fsspec = fsspec_module()
    if fsspec is None:
        raise UsageError(f"cannot read {name}: reading URLs needs fsspec (pip install tarnwick[fsspec])")
    return fsspec.open(name, "rb").open()


@dataclass
class Opened:
    stream: IO[bytes]  # the file's content, decompressed
    stored: IO[bytes]  # its bytes as stored: its position counts progress


@contextmanager
def open_input(file: InputFile) -> Iterator[Opened]:
    if file.name == STANDARD_INPUT:
        yield Opened(sys.stdin.buffer, sys.stdin.buffer)
        return
    with open_stored(file.name) as stored:
        if file.compression is None:
            yield Opened(stored, stored)
            return
        with DECOMPRESSORS[file.compression](stored) as stream:
            yield Opened(stream, stored)


def read_range(stream: IO[bytes], start: int, end: int) -> Iterator[bytes]:
    """The lines of a seekable ``stream`` that start at a byte offset in [start, end).

    The line holding byte ``start - 1`` belongs to the range before, so
    ranges cut anywhere share out the lines, each to exactly one range.
    """
    position = start
    if start > 0:
        stream.seek(start - 1)
        position += len(stream.readline()) - 1
    else:
        stream.seek(0)
    for line in stream:
        if position >= end:
            return
        yield line
        position += len(line)
