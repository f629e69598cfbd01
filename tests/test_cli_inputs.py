"""`tarnwick check` inputs: compressed files, fsspec URLs, and files that cannot be read to the end."""

import bz2
import gzip
import lzma

import pytest

from tarnwick import cli

SCHEMA = 'User = {"name": str, "age": int}\n'
LINES = b'{"name": "a", "age": 1}\n{"name": 2, "age": 1}\nnot json\n\n{"name": "c", "age": "x"}\n'
REPORT = [
    "{}:2: at name: expected str, got 2 [string_type]",
    "{}:3: expected valid JSON, got expected ident at line 1 column 2 [json_invalid]",
    "{}:5: at age: expected int, got 'x' [int_type]",
]


def zstd_compress(data: bytes) -> bytes:
    zstandard = pytest.importorskip("zstandard")
    return zstandard.ZstdCompressor(write_checksum=True).compress(data)  # as the zstd tool writes it


COMPRESSORS = {".gz": gzip.compress, ".bz2": bz2.compress, ".xz": lzma.compress, ".zst": zstd_compress}


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    (tmp_path / "schema_for_inputs.py").write_text(SCHEMA)
    (tmp_path / "plain.jsonl").write_bytes(LINES)
    monkeypatch.chdir(tmp_path)
    monkeypatch.syspath_prepend(str(tmp_path))
    return tmp_path


def run(capsys, *argv):
    status = cli.main(["check", "--no-progress", *argv])
    captured = capsys.readouterr()
    return status, captured.out.splitlines(), captured.err.splitlines()


@pytest.mark.parametrize("jobs", ["1", "2"])
@pytest.mark.parametrize("suffix", sorted(COMPRESSORS))
def test_compressed_files_are_read_as_streams(workdir, capsys, suffix, jobs):
    compress = COMPRESSORS[suffix]
    (workdir / f"users.jsonl{suffix}").write_bytes(compress(LINES))
    (workdir / f"user.json{suffix}").write_bytes(compress(b'{"name": "a"}'))
    status, lines, err = run(capsys, "--jobs", jobs, "schema_for_inputs:User", f"users.jsonl{suffix}", f"user.json{suffix}")
    assert (status, err) == (1, [])
    assert lines == [line.format(f"users.jsonl{suffix}") for line in REPORT] + [
        f'user.json{suffix}: at age: expected required key "age", got missing [missing_key]'
    ]


def truncated(data: bytes) -> bytes:
    return data[: len(data) // 2]


def scrambled(data: bytes) -> bytes:
    middle = len(data) // 2
    return data[:middle] + bytes(byte ^ 0x5A for byte in data[middle : middle + 16]) + data[middle + 16 :]


@pytest.mark.parametrize(
    ("suffix", "damage", "jobs"),
    [(".gz", truncated, "1"), (".gz", scrambled, "1"), (".bz2", truncated, "1"), (".bz2", scrambled, "1"),
     (".xz", truncated, "1"), (".xz", scrambled, "1"), (".zst", truncated, "1"), (".zst", scrambled, "1"),
     (".gz", scrambled, "2"), (".zst", truncated, "2")],
)
def test_a_corrupt_compressed_file_is_unreadable_and_the_others_are_still_checked(workdir, capsys, suffix, damage, jobs):
    many = b"".join(b'{"name": "n", "age": %d}\n' % number for number in range(5000))
    (workdir / f"corrupt.jsonl{suffix}").write_bytes(damage(COMPRESSORS[suffix](many)))
    status, lines, err = run(capsys, "--jobs", jobs, "schema_for_inputs:User", f"corrupt.jsonl{suffix}", "plain.jsonl")
    assert status == 2
    assert len(err) == 1 and err[0].startswith(f"tarnwick: error: cannot read corrupt.jsonl{suffix}: ")
    assert [line for line in lines if line.startswith("plain.jsonl")] == [line.format("plain.jsonl") for line in REPORT]


def test_fsspec_urls(workdir, capsys):
    fsspec = pytest.importorskip("fsspec")
    memory = fsspec.filesystem("memory")
    memory.pipe("/tarnwick-tests/users.ndjson.gz", gzip.compress(LINES))
    memory.pipe("/tarnwick-tests/user.json", b'{"name": "a", "age": 1}')
    try:
        status, lines, err = run(capsys, "schema_for_inputs:User", "memory://tarnwick-tests/users.ndjson.gz",
                                 "memory://tarnwick-tests/user.json")
        assert (status, err) == (1, [])
        assert lines == [line.format("memory://tarnwick-tests/users.ndjson.gz") for line in REPORT]
    finally:
        memory.rm("/tarnwick-tests", recursive=True)
    url = (workdir / "plain.jsonl").as_uri()
    status, lines, err = run(capsys, "--jobs", "2", "--chunk-size", "7", "schema_for_inputs:User", url)
    assert (status, lines, err) == (1, [line.format(url) for line in REPORT], [])


@pytest.mark.parametrize(
    ("name", "message"),
    [
        ("memory://tarnwick-tests/missing.jsonl", "cannot read memory://tarnwick-tests/missing.jsonl"),
        ("nowhere-protocol://bucket/users.jsonl", "cannot read nowhere-protocol://bucket/users.jsonl"),
    ],
)
def test_unreadable_urls_are_usage_errors(workdir, capsys, name, message):
    pytest.importorskip("fsspec")
    status, lines, err = run(capsys, "schema_for_inputs:User", "plain.jsonl", name)
    assert (status, lines) == (2, [])
    assert len(err) == 1 and err[0].startswith(f"tarnwick: error: {message}")


@pytest.mark.parametrize("chunk", ["0", "-1", "12X", "M", ""])
def test_chunk_size_must_be_a_positive_byte_count(workdir, capsys, chunk):
    with pytest.raises(SystemExit) as exit_info:
        cli.main(["check", "--chunk-size", chunk, "schema_for_inputs:User", "plain.jsonl"])
    assert exit_info.value.code == 2
    assert "expected a positive number of bytes" in capsys.readouterr().err
