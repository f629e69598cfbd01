"""Every example in the README and the documentation site runs, and prints
what the page says it prints.

A page is read top to bottom as one session:
- a ```python block runs, sharing one namespace with the page's earlier
  blocks; a ```text block titled "Output" right after it is what the block
  must print;
- a block titled with a file name (```python title="shapes.py"```, or a data
  file such as ```json title="users.jsonl"```) is written to that file in the
  page's working folder instead of running, so later examples can import or
  read it;
- a ```console block holds commands (`$ ...`) each followed by the output it
  must print, run by a shell in that folder with the package's console script
  on the PATH;
- ```sh blocks are set-up instructions for a checkout (building, installing),
  not examples, and are left to the README's own commands.
A page that needs an optional package says so in a comment,
`<!-- requires: distributed -->`, and is skipped where that is not installed.
Property tests on a page run derandomized and without hypothesis's deadline
and slowness checks, which a loaded or instrumented run would trip.
"""

import contextlib
import io
import os
import pathlib
import re
import subprocess
import sys

import pytest
from hypothesis import HealthCheck, settings

settings.register_profile("docs-examples", database=None, deadline=None, derandomize=True,
                          suppress_health_check=[HealthCheck.too_slow])

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGES = sorted([ROOT / "README.md", *(ROOT / "docs").rglob("*.md")])
REQUIRES = re.compile(r"<!-- requires: ([\w., ]+) -->")
FENCE = re.compile(r'^```(?P<lang>[\w+-]*)(?:\s+title="(?P<title>[^"]+)")?\s*$')


class Block:
    def __init__(self, lang, title, line, text):
        self.lang, self.title, self.line, self.text = lang, title, line, text


def blocks_of(page):
    """The fenced blocks of a Markdown page that start at the margin."""
    lines = page.read_text(encoding="utf-8").splitlines()
    index = 0
    while index < len(lines):
        match = FENCE.match(lines[index])
        if not match:
            index += 1
            continue
        start = index + 1
        end = start
        while end < len(lines) and lines[end] != "```":
            end += 1
        if end == len(lines):
            raise AssertionError(f"{page.name}:{start}: unclosed code block")
        body = "".join(line + "\n" for line in lines[start:end])
        yield Block(match["lang"], match["title"], start, body)
        index = end + 1


def run_python(block, namespace, where):
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(block.text, where, "exec"), namespace)  # noqa: S102 - the page's own example
    return printed.getvalue()


def console_commands(block):
    """(command, expected output) pairs of a console block."""
    pairs = []
    for line in block.text.splitlines():
        if line.startswith("$ "):
            pairs.append([line[2:], []])
        elif pairs:
            pairs[-1][1].append(line)
        else:
            raise AssertionError(f"console block at line {block.line}: output before any command")
    return [(command, "\n".join(output)) for command, output in pairs]


def run_console(block, folder, where):
    scripts = pathlib.Path(sys.executable).parent
    python_path = os.pathsep.join(filter(None, [str(folder), os.environ.get("PYTHONPATH")]))
    env = {**os.environ, "PATH": f"{scripts}{os.pathsep}{os.environ.get('PATH', '')}",
           "PYTHONPATH": python_path, "COLUMNS": "80"}
    for command, expected in console_commands(block):
        result = subprocess.run(command, shell=True, cwd=folder, env=env, capture_output=True,
                                text=True, timeout=120, stdin=subprocess.DEVNULL)
        shown = (result.stdout + result.stderr).rstrip("\n")
        assert shown == expected, f"{where}: `{command}` printed:\n{shown}"


def run_page(page, folder):
    namespace = {"__name__": "__docs__"}
    label = page.relative_to(ROOT) if page.is_relative_to(ROOT) else page.name
    previous = None
    for block in blocks_of(page):
        where = f"{label}:{block.line}"
        if block.title == "Output":
            assert previous is not None and previous[0].lang == "python", \
                f"{where}: an Output block must follow a python block"
            assert previous[1] == block.text, f"{where}: the example printed:\n{previous[1]}"
            previous = None
            continue
        previous = None
        if block.title:
            (folder / block.title).write_text(block.text, encoding="utf-8")
        elif block.lang == "python":
            previous = (block, run_python(block, namespace, where))
        elif block.lang == "console":
            run_console(block, folder, where)


@pytest.mark.parametrize("page", PAGES, ids=[str(page.relative_to(ROOT)) for page in PAGES])
def test_examples_run_and_print_what_the_page_shows(page, tmp_path, monkeypatch):
    for requirement in REQUIRES.findall(page.read_text(encoding="utf-8")):
        for module in requirement.replace(",", " ").split():
            pytest.importorskip(module)
    monkeypatch.chdir(tmp_path)
    monkeypatch.syspath_prepend(str(tmp_path))
    settings.load_profile("docs-examples")
    try:
        run_page(page, tmp_path)
    finally:
        settings.load_profile("default")
        # A page's modules are its own: the next page may write others of the same name.
        for name, module in list(sys.modules.items()):
            if str(getattr(module, "__file__", "") or "").startswith(str(tmp_path)):
                del sys.modules[name]


def test_blocks_are_read_with_their_titles_and_outputs(tmp_path):
    page = tmp_path / "page.md"
    page.write_text('text\n```python title="m.py"\nX = 1\n```\n\n```python\nprint(2)\n```\n'
                    '```text title="Output"\n3\n```\n', encoding="utf-8")
    kinds = [(block.lang, block.title, block.text) for block in blocks_of(page)]
    assert kinds == [("python", "m.py", "X = 1\n"), ("python", None, "print(2)\n"),
                     ("text", "Output", "3\n")]
    with pytest.raises(AssertionError, match="printed"):
        run_page(page, tmp_path)
