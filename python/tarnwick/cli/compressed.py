"""Decompressing readers for the compressed inputs: gzip, bzip2, xz and zstd streams.

The first three come with Python. zstd needs the zstandard package (the
``zstd`` extra): its frames are read one after another, and a stream that
ends inside a frame is an error, as a truncated gzip, bzip2 or xz stream is
for Python's own readers: a damaged file must never pass for a shorter one.
"""

from __future__ import annotations

import bz2
import gzip
import io
import lzma
import zlib
from typing import IO, Callable

from tarnwick.cli.usage import UsageError

SUFFIXES = {".gz": "gzip", ".bz2": "bz2", ".xz": "xz", ".zst": "zstd"}
ZSTD_READ_BYTES = 1 << 16


def zstandard_module():
    try:
        import zstandard
    except ImportError:
        return None
    return zstandard


def corrupt_data_errors() -> tuple[type[BaseException], ...]:
    """What the readers raise for damaged data (beside OSError and EOFError)."""
    zstandard = zstandard_module()
    return (zlib.error, lzma.LZMAError) + ((zstandard.ZstdError,) if zstandard else ())


class ZstdFrames(io.RawIOBase):
    """The decompressed content of the zstd frames of ``stored``, one frame after another."""

    def __init__(self, stored: IO[bytes]) -> None:
        zstandard = zstandard_module()
        if zstandard is None:
            raise UsageError("reading .zst files needs zstandard (pip install tarnwick[zstd])")
        self.stored = stored
        self.decompressor = zstandard.ZstdDecompressor()
        self.frame = None  # the frame being read; None between frames
        self.compressed = b""  # read from ``stored``, not yet given to a frame
        self.pending = memoryview(b"")  # decompressed, not yet returned

    def readable(self) -> bool:
        return True

    def readinto(self, buffer) -> int:
        while not self.pending:
            if not self.decompress_more():
                return 0
        count = min(len(buffer), len(self.pending))
        buffer[:count] = self.pending[:count]
        self.pending = self.pending[count:]
        return count

    def decompress_more(self) -> bool:
        """Decompresses the next piece; False at the end of the last frame."""
        if not self.compressed:
            self.compressed = self.stored.read(ZSTD_READ_BYTES)
            if not self.compressed:
                if self.frame is not None:
                    raise EOFError("Compressed file ended before the end of its last zstd frame")
                return False
        if self.frame is None:
            self.frame = self.decompressor.decompressobj()
        self.pending = memoryview(self.frame.decompress(self.compressed))
        self.compressed = b""
        if self.frame.eof:
            self.compressed = self.frame.unused_data
            self.frame = None
        return True


DECOMPRESSORS: dict[str, Callable[[IO[bytes]], IO[bytes]]] = {
    "gzip": lambda stored: gzip.GzipFile(fileobj=stored, mode="rb"),
    "bz2": lambda stored: bz2.BZ2File(stored, "rb"),
    "xz": lambda stored: lzma.LZMAFile(stored, "rb"),
    "zstd": lambda stored: io.BufferedReader(ZstdFrames(stored)),
}
