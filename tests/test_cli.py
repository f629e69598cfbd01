"""The `tarnwick check` command line: reports, exit status, usage errors, --jobs."""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from tarnwick import cli
from tarnwick.cli.inputs import read_range

SCHEMAS = """
import typing
import tarnwick

User = {"name": str, "age": int, "tags?": list[str]}
user_validator = tarnwick.Validator(User)
class Namespace:
    User = User
twice = {"a": int, "a?": int}  # refused by Validator(...)
broken = typing.Union

def __getattr__(name):
    if name == "lazy":
        raise RuntimeError("lazy schema failed")
    if name == "exiting":
        raise SystemExit(3)
    raise AttributeError(name)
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
    (tmp_path / "exits_on_import.py").write_text("raise SystemExit(0)\nUser = int\n")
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


@pytest.mark.parametrize(
    ("line", "blank"),
    [(b"\n", True), (b" \t\r\n", True), (b"\x0b\n", False), (b"\x0c\n", False), (b" \x0c\t\n", False)],
)
def test_only_json_whitespace_makes_a_line_blank(workdir, capsys, line, blank):
    (workdir / "spaces.jsonl").write_bytes(b'{"name": "a", "age": 1}\n' + line + b'{"name": "b", "age": 2}\n')
    status, lines, _ = run(capsys, "schemas_for_cli:User", "spaces.jsonl")
    if blank:
        assert (status, lines) == (0, [])
    else:
        assert status == 1 and len(lines) == 1
        assert lines[0].startswith("spaces.jsonl:2: expected valid JSON") and lines[0].endswith("[json_invalid]")


def test_control_characters_are_escaped_so_each_invalid_document_is_one_line(workdir, capsys):
    documents = [
        b'{"name": "a", "age": 1, "x\\nforge.jsonl:9: at age: forged": 1}',
        b'{"name": "a\\r\\u001b[2J", "age": "\\u2028"}',
        b'{"name": "a", "age": 1, "\\u001b]0;title\\u0007\\u0085\\u2029": 1}',
    ]
    (workdir / "forge.jsonl").write_bytes(b"\n".join(documents))
    (workdir / "two\nlines.jsonl").write_bytes(b'{"name": "a"}')
    status, lines, _ = run(capsys, "schemas_for_cli:User", "forge.jsonl", "two\nlines.jsonl")
    assert status == 1
    assert lines == [
        "forge.jsonl:1: at x\\nforge.jsonl:9: at age: forged: expected no unexpected key, "
        "got 'x\\nforge.jsonl:9: at age: forged' [extra_forbidden]",
        "forge.jsonl:2: at age: expected int, got '\\u2028' [int_type]",
        "forge.jsonl:3: at \\x1b]0;title\\x07\\x85\\u2029: expected no unexpected key, "
        "got '\\x1b]0;title\\x07\\x85\\u2029' [extra_forbidden]",
        'two\\nlines.jsonl:1: at age: expected required key "age", got missing [missing_key]',
    ]
    undecodable = os.fsencode(workdir) + b"/\xff.jsonl"  # a file name that is not UTF-8
    with open(undecodable, "wb") as stream:
        stream.write(b'{"name": "a"}')
    named = subprocess.run([sys.executable, "-m", "tarnwick", "check", "schemas_for_cli:User", undecodable],
                           capture_output=True, cwd=workdir)
    assert (named.returncode, named.stderr) == (1, b"")
    assert named.stdout.endswith(b'/\\udcff.jsonl:1: at age: expected required key "age", got missing [missing_key]\n')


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
    assert records[0]["expected"] == "int" and records[0]["value"] == "x"


ABSENT = "<absent>"


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_json_format_gives_the_value_as_json(workdir, capsys, jobs):
    (workdir / "values.jsonl").write_bytes(
        b'{"name": ["x", {"y": null}], "age": 1.5, "z\\n": true}\n'
        b'{"age": 12345678901234567890123.0e-3}\n'
        b'{"name": "\\u00e9", "age": "7"}\n'
        b"[1, 2\n"
    )
    status, lines, _ = run(capsys, "--jobs", jobs, "--format", "json", "schemas_for_cli:User", "values.jsonl")
    records = [json.loads(line) for line in lines]
    assert status == 1
    assert [(r["line"], r["code"], r["path"], r.get("value", ABSENT)) for r in records] == [
        (1, "int_type", ["age"], 1.5),
        (1, "string_type", ["name"], ["x", {"y": None}]),
        (1, "extra_forbidden", ["z\n"], "z\n"),
        (2, "int_type", ["age"], 12345678901234567890.123),
        (2, "missing_key", ["name"], ABSENT),
        (3, "int_type", ["age"], "7"),
        (4, "json_invalid", [], ABSENT),
    ]
    assert "'7'" in records[5]["message"]  # the human-readable text keeps the repr


@pytest.mark.parametrize(
    ("reference", "files", "message"),
    [
        ("schemas_for_cli", ["good.json"], "must be written module:attribute"),
        ("no_such_module_here:User", ["good.json"], "cannot import module 'no_such_module_here'"),
        ("schemas_for_cli:Nope", ["good.json"], "has no attribute 'Nope'"),
        ("schemas_for_cli:twice", ["good.json"], "is not a schema: ValueError"),
        ("schemas_for_cli:broken", ["good.json"], "is not a schema: NotImplementedError"),
        ("exits_on_import:User", ["good.json"], "cannot import module 'exits_on_import': SystemExit: 0"),
        ("schemas_for_cli:lazy", ["good.json"], "cannot read schemas_for_cli:lazy: RuntimeError: lazy schema failed"),
        ("schemas_for_cli:exiting", ["good.json"], "cannot read schemas_for_cli:exiting: SystemExit: 3"),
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
    mixed_run = subprocess.run(
        [sys.executable, "-m", "tarnwick", "check", "--jobs", "2", "--lines", "schemas_for_cli:User", "users.jsonl", "-",
         "bad.json"],
        input=USERS, capture_output=True, cwd=workdir,
    )  # standard input is checked in its turn between files checked by the workers
    assert mixed_run.stdout.decode().splitlines() == [
        *USERS_REPORT, *[line.replace("users.jsonl", "-") for line in USERS_REPORT],
        'bad.json:1: at age: expected required key "age", got missing [missing_key]',
    ]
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
@pytest.mark.parametrize("chunk", [1, 2, 3, 7, 1000])
def test_ranges_cut_anywhere_share_out_whole_lines(tmp_path, content, chunk):
    path = tmp_path / "f.jsonl"
    path.write_bytes(content)
    cuts = list(range(0, len(content), chunk)) + [len(content)]
    with open(path, "rb") as stream:
        pieces = [list(read_range(stream, start, end)) for start, end in zip(cuts, cuts[1:])]
    assert [line for piece in pieces for line in piece] == content.splitlines(keepends=True)


@pytest.mark.parametrize(
    "in_a_worker, reported",
    [
        ("raise RuntimeError('built in the parent only')",
         ["cannot import module 'parent_only_schema'", "built in the parent only"]),
        # The worker process dies: the run ends with a usage error instead of waiting for it forever.
        ("import os; os._exit(7)", ["a worker process ended abruptly"]),
    ],
)
def test_a_schema_that_fails_in_a_worker_is_a_usage_error(workdir, capsys, in_a_worker, reported):
    (workdir / "many.jsonl").write_bytes(USERS * 50)
    (workdir / "parent_only_schema.py").write_text(
        "import multiprocessing\n"
        "if multiprocessing.parent_process() is not None:\n"
        f"    {in_a_worker}\n"
        "User = {'name': str}\n"
    )
    status, lines, err = run(capsys, "--jobs", "2", "--chunk-size", "64", "parent_only_schema:User", "many.jsonl")
    assert (status, lines) == (2, [])
    assert all(text in err for text in reported), err


def drawn_on_a_terminal(workdir, *argv, stdout_too=False):
    """Runs the command with standard error (and standard output) on a pseudo-terminal; returns what it drew there."""
    pty = pytest.importorskip("pty")

    controller, terminal = pty.openpty()
    process = subprocess.Popen([sys.executable, "-m", "tarnwick", "check", *argv],
                               stdout=terminal if stdout_too else subprocess.DEVNULL, stderr=terminal, cwd=workdir)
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


def screen_lines(drawn: bytes) -> list[str]:
    """The lines a terminal shows after drawing ``drawn``: a carriage return goes back to the line's start."""
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", drawn.decode())
    lines, current, column = [], [], 0
    for character in text:
        if character == "\r":
            column = 0
        elif character == "\n":
            lines.append("".join(current).rstrip())
            current, column = [], 0
        else:
            current[column:column + 1] = [character]
            column += 1
    return lines + ["".join(current).rstrip()]


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_a_progress_bar_is_drawn_on_a_terminal_only(workdir, jobs):
    pytest.importorskip("tqdm")
    drawn = drawn_on_a_terminal(workdir, "--jobs", jobs, "schemas_for_cli:User", "users.jsonl")
    assert b"users.jsonl:" in drawn and b"B/s" in drawn  # the file's name and its byte rate
    quiet = drawn_on_a_terminal(workdir, "--no-progress", "--jobs", jobs, "schemas_for_cli:User", "users.jsonl")
    assert quiet == b""


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_report_lines_never_share_a_line_with_the_progress_bar(workdir, jobs):
    pytest.importorskip("tqdm")
    drawn = drawn_on_a_terminal(workdir, "--jobs", jobs, "schemas_for_cli:User", "users.jsonl", stdout_too=True)
    assert b"B/s" in drawn  # the bar was drawn
    assert [line for line in screen_lines(drawn) if line] == USERS_REPORT


def test_the_tour_runs_to_its_command_line_example():
    tour = Path(__file__).resolve().parent.parent / "examples" / "tour.py"
    if not tour.exists():
        pytest.skip("the examples are not beside the tests")
    pytest.importorskip("annotated_types")
    result = subprocess.run([sys.executable, str(tour)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert "\nusers.jsonl:2: at age: expected int, got 'x' [int_type]\n" in result.stdout
    assert "\n(exit status 1:" in result.stdout
