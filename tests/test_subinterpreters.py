"""Other interpreters in the process. The extension keeps process-wide state
(its types, the cache of typing names), so only the main interpreter may load
it: another interpreter's import fails with the interpreter's own ImportError
and leaves the main interpreter's view of the package intact."""

import subprocess
import sys
import textwrap

import pytest

# Imports the package in a legacy (shared-GIL) subinterpreter first, destroys
# it, then uses the package in the main interpreter; prints what happened.
SCRIPT = """
import os, sys, tempfile
try:
    import _interpreters as interpreters
    def create():
        return interpreters.create("legacy")
except ImportError:
    import _xxsubinterpreters as interpreters
    def create():
        try:
            return interpreters.create(isolated=False)
        except TypeError:  # before 3.12 every subinterpreter shares the GIL
            return interpreters.create()

outcome_path = os.path.join(tempfile.mkdtemp(), "outcome")
sub = create()
interpreters.run_string(sub, f'''
try:
    import tarnwick
    outcome = "imported"
except ImportError as error:
    outcome = "ImportError: " + str(error)
with open({outcome_path!r}, "w") as file:
    file.write(outcome)
''')
interpreters.destroy(sub)
print(open(outcome_path).read())

import typing
from tarnwick import Validator, anything
print(Validator(typing.Any) == anything)
print(repr(Validator(typing.Optional[typing.Any])))
"""


def test_another_interpreter_cannot_load_the_extension():
    if not any(_has_module(name) for name in ("_interpreters", "_xxsubinterpreters")):
        pytest.skip("this interpreter has no subinterpreter module")
    completed = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(SCRIPT)], capture_output=True, text=True, timeout=60
    )
    assert completed.returncode == 0, completed.stderr[-2000:]
    sub_outcome, any_is_anything, optional_any = completed.stdout.splitlines()
    assert sub_outcome.startswith("ImportError: "), sub_outcome
    assert "subinterpreters" in sub_outcome
    assert any_is_anything == "True"
    assert optional_any == "Any"


def _has_module(name):
    try:
        __import__(name)
    except ImportError:
        return False
    return True
