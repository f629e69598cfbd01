"""What importing the package publishes: names, order, limits, constants."""

import os
import subprocess
import sys
import sysconfig

import pytest

import tarnwick
from tarnwick import _tarnwick

EXPORTED = [
    "__version__",
    "_debug_build",
    "ValidationError",
    "Validator",
    "union",
    "intersection",
    "complement",
    "recursive",
    "anything",
    "nothing",
    "MAX_SCHEMA_DEPTH",
    "MAX_DEFINITIONS",
    "MAX_SCHEMA_NODES",
]


def test_module_publishes_the_thirteen_names_in_order():
    assert _tarnwick.__all__ == EXPORTED
    assert tarnwick.__all__ == [*EXPORTED, "from_json_schema"]  # the JSON Schema reader, pure Python
    assert callable(tarnwick.from_json_schema)
    for name in EXPORTED:
        assert getattr(tarnwick, name) is getattr(_tarnwick, name)


def test_version_and_limits():
    assert tarnwick.__version__ == "0.0.13"
    assert _tarnwick._debug_build is False
    limits = (tarnwick.MAX_SCHEMA_DEPTH, tarnwick.MAX_DEFINITIONS, tarnwick.MAX_SCHEMA_NODES)
    assert limits == (128, 128, 100000)
    assert all(type(limit) is int for limit in limits)


def test_module_docstring_and_combinator_binding():
    assert _tarnwick.__doc__.startswith("The `tarnwick._tarnwick` extension module.\n\n")
    assert "free-threading-ready" in _tarnwick.__doc__
    for name in ("union", "intersection", "complement", "recursive"):
        function = getattr(_tarnwick, name)
        assert function.__self__ is _tarnwick
        assert function.__module__ == "tarnwick._tarnwick"
    assert _tarnwick.union.__text_signature__ == "(*schemas)"
    assert _tarnwick.complement.__text_signature__ == "(schema, /)"
    assert _tarnwick.recursive.__text_signature__ == "(builder, /)"
    assert _tarnwick.union.__doc__.startswith("The union of the given schemas")


@pytest.mark.skipif(not sysconfig.get_config_var("Py_GIL_DISABLED"), reason="needs a free-threaded interpreter")
def test_importing_the_package_leaves_the_gil_disabled():
    # A module that does not declare itself free-threading-ready re-enables
    # the GIL on import, with a RuntimeWarning (an error here).
    env = {name: value for name, value in os.environ.items() if name != "PYTHON_GIL"}
    script = "import sys, tarnwick; print(sys._is_gil_enabled())"
    done = subprocess.run([sys.executable, "-W", "error::RuntimeWarning", "-c", script],
                          env=env, capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout.strip()) == (0, "False"), done.stderr


def test_error_hooks_module_is_registered():
    hooks = sys.modules["tarnwick._error_hooks"]
    assert callable(hooks.make)


def test_a_second_import_replaces_the_hook_module():
    script = (
        "import sys, tarnwick\n"
        "first = sys.modules['tarnwick._error_hooks']\n"
        "old_type = tarnwick.ValidationError\n"
        "for name in ('tarnwick', 'tarnwick._tarnwick'):\n"
        "    del sys.modules[name]\n"
        "import tarnwick as again\n"
        "assert sys.modules['tarnwick._error_hooks'] is not first\n"
        "assert again.ValidationError is old_type\n"
        "try:\n"
        "    again.Validator(int).validate('x')\n"
        "except old_type as error:\n"
        "    assert error.code == 'int_type'\n"
        "print('ok')\n"
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0 and done.stdout == "ok\n", done.stderr


def test_constant_validators():
    assert repr(tarnwick.anything) == "anything"
    assert repr(tarnwick.nothing) == "nothing"
    assert type(tarnwick.anything) is tarnwick.Validator
    assert tarnwick.anything != tarnwick.nothing
