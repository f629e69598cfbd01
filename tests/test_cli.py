"""The `tarnwick check` command line: reports, exit status, usage errors, --jobs."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

from tarnwick import cli
from tarnwick.cli.inputs import line_boundaries, read_range

SCHEMAS = """
import typing
import tarnwick

User = {"name": str, "age": int, "tags?": list[str]}
user_validator = tarnwick.Validator(User)
class Namespace:
    User = User
twice = {"a": int, "a?": int}  # refused by Validator(...)
broken = typing.Union
"""

USERS = (
    b'{"name": "a", "age": 1}\n'
    b'{"name": 2, "age": "x"}\n'
    b"\n"
    b"not json\n"
    b'{"name": "b", "age": 3, "extra": 1}\n'
    b'{"name": "c", "age": 4}'  # no newline at the end
)
USERS_REPORT = [
    "users.jsonl:2: at age: expected int, got 'x' [int_type]; at name: expected str, got 2 [string_type]",
    "users.jsonl:4: expected valid JSON, got expected ident at line 1 column 2 [json_invalid]",
    "users.jsonl:5: at extra: expected no unexpected key, got 'extra' [extra_forbidden]",
]


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    (tmp_path / "schemas_for_cli.py").write_text(SCHEMAS)
    (tmp_path / "users.jsonl").write_bytes(USERS)
    (tmp_path / "good.json").write_text('{"name": "a", "age": 1, "tags": ["x"]}')
    (tmp_path / "bad.json").write_text('{"name": "a"}')
    monkeypatch.chdir(tmp_path)
    monkeypatch.syspath_prepend(str(tmp_path))
    return tmp_path


def run(capsys, *argv):
    status = cli.main(["check", "--no-progress", *argv])
    captured = capsys.readouterr()
    return status, captured.out.splitlines(), captured.err


@pytest.mark.parametrize(
    ("reference", "files", "status", "report"),
    [
        ("schemas_for_cli:User", ["good.json"], 0, []),
        ("schemas_for_cli:user_validator", ["good.json", "users.jsonl"], 1, USERS_REPORT),
        ("schemas_for_cli:Namespace.User", ["bad.json"], 1, ['bad.json: at age: expected required key "age", got missing [missing_key]']),
    ],
)
def test_text_report_and_status(workdir, capsys, reference, files, status, report):
    got_status, lines, _ = run(capsys, reference, *files)
    assert (got_status, lines) == (status, report)


def test_json_format_one_object_per_error(workdir, capsys):
    status, lines, _ = run(capsys, "--format", "json", "schemas_for_cli:User", "users.jsonl", "bad.json")
    records = [json.loads(line) for line in lines]
    assert status == 1
    assert [(r["file"], r["line"], r["code"], r["path"]) for r in records] == [
        ("users.jsonl", 2, "int_type", ["age"]),
        ("users.jsonl", 2, "string_type", ["name"]),
        ("users.jsonl", 4, "json_invalid", []),
        ("users.jsonl", 5, "extra_forbidden", ["extra"]),
        ("bad.json", None, "missing_key", ["age"]),
    ]
    assert records[0]["expected"] == "int" and records[0]["value"] == "'x'"


@pytest.mark.parametrize(
    ("reference", "files", "message"),
    [
        ("schemas_for_cli", ["good.json"], "must be written module:attribute"),
        ("no_such_module_here:User", ["good.json"], "cannot import module 'no_such_module_here'"),
        ("schemas_for_cli:Nope", ["good.json"], "has no attribute 'Nope'"),
        ("schemas_for_cli:twice", ["good.json"], "is not a schema: ValueError"),
        ("schemas_for_cli:broken", ["good.json"], "is not a schema: NotImplementedError"),
        ("schemas_for_cli:User", ["good.json", "missing.jsonl"], "cannot read missing.jsonl"),
        ("schemas_for_cli:User", ["."], "cannot read ."),
    ],
)
def test_usage_errors_exit_2_with_a_message(workdir, capsys, reference, files, message):
    status, lines, err = run(capsys, reference, *files)
    assert (status, lines) == (2, [])
    assert err.startswith("tarnwick: error: ") and message in err


def test_stdin_module_run_and_console_script(workdir):
    stdin_run = subprocess.run(
        [sys.executable, "-m", "tarnwick", "check", "--lines", "schemas_for_cli:User", "-"],
        input=USERS, capture_output=True, cwd=workdir,
    )
    assert stdin_run.returncode == 1
    assert stdin_run.stdout.decode().splitlines() == [line.replace("users.jsonl", "-") for line in USERS_REPORT]
    assert stdin_run.stderr == b""  # no progress bar when standard error is not a terminal
    script = Path(sys.executable).with_name("tarnwick")
    script_run = subprocess.run([script, "check", "schemas_for_cli:User", "good.json"], capture_output=True, cwd=workdir)
    assert (script_run.returncode, script_run.stdout) == (0, b"")


def test_jobs_split_at_line_boundaries_and_report_in_order(workdir, capsys):
    lines = []
    for number in range(1, 3001):
        if number % 397 == 0:
            lines.append(b'{"name": 1, "age": 1}')
        elif number % 911 == 0:
            lines.append(b'{"name": "' + b"x" * 5000 + b'", ')  # long and malformed
        else:
            lines.append(b'{"name": "n", "age": %d}' % number)
    (workdir / "many.ndjson").write_bytes(b"\n".join(lines))
    serial = run(capsys, "schemas_for_cli:User", "many.ndjson")
    parallel = run(capsys, "--jobs", "3", "schemas_for_cli:User", "many.ndjson")
    assert serial == parallel
    reported = [int(line.split(":")[1]) for line in serial[1]]
    assert reported == sorted([n for n in range(1, 3001) if n % 397 == 0 or n % 911 == 0])


@pytest.mark.parametrize("content", [b"", b"a\n", b"a\nbb\nccc\n", b"x" * 100 + b"\ny\n", b"\n\n\nz"])
@pytest.mark.parametrize("chunks", [1, 2, 3, 7])
def test_line_boundaries_cover_the_file_at_line_starts(tmp_path, content, chunks):
    path = tmp_path / "f.jsonl"
    path.write_bytes(content)
    offsets = line_boundaries(str(path), len(content), chunks)
    assert offsets[0] == 0 and offsets[-1] == len(content) and offsets == sorted(set(offsets))
    assert all(content[offset - 1 : offset] == b"\n" for offset in offsets[1:-1])
    pieces = [b"".join(read_range(str(path), a, b)) for a, b in zip(offsets, offsets[1:])]
    assert b"".join(pieces) == content


def test_a_schema_that_fails_in_a_worker_is_a_usage_error(workdir, capsys):
    (workdir / "parent_only_schema.py").write_text(
        "import multiprocessing\n"
        "if multiprocessing.parent_process() is not None:\n"
        "    raise RuntimeError('built in the parent only')\n"
        "User = {'name': str}\n"
    )
    status, lines, err = run(capsys, "--jobs", "2", "parent_only_schema:User", "users.jsonl")
    assert (status, lines) == (2, [])
    assert "cannot import module 'parent_only_schema'" in err and "built in the parent only" in err


def stderr_on_a_terminal(workdir, *argv):
    """Runs the command with standard error on a pseudo-terminal; returns what it drew there."""
    pty = pytest.importorskip("pty")
    import os

    controller, terminal = pty.openpty()
    process = subprocess.Popen([sys.executable, "-m", "tarnwick", "check", *argv],
                               stdout=subprocess.DEVNULL, stderr=terminal, cwd=workdir)
    os.close(terminal)
    drawn = b""
    while True:
        try:
            chunk = os.read(controller, 65536)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        drawn += chunk
    os.close(controller)
    assert process.wait() == 1
    return drawn


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_a_progress_bar_is_drawn_on_a_terminal_only(workdir, jobs):
    pytest.importorskip("tqdm")
    drawn = stderr_on_a_terminal(workdir, "--jobs", jobs, "schemas_for_cli:User", "users.jsonl")
    assert b"users.jsonl:" in drawn and b"B/s" in drawn  # the file's name and its byte rate
    quiet = stderr_on_a_terminal(workdir, "--no-progress", "--jobs", jobs, "schemas_for_cli:User", "users.jsonl")
    assert quiet == b""
