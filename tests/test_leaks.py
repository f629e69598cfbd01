"""No public call leaves memory or objects behind.

The probe runs in a subprocess with every allocation routed through the C
allocator, so its in-use byte count is exact; a leak of one small object per
call shows as thousands of bytes per round, far above the noise of free
lists and caches, which settle during the warm-up. A free-threaded
interpreter cannot route objects there: it counts the blocks of its own
allocator instead, and a leak of one object per call shows as thousands of
blocks per round.
"""

import json
import os
import subprocess
import sys
import sysconfig
from pathlib import Path

import pytest

PROBE = Path(__file__).with_name("leak_probe.py")
CALLS = 2000
ROUNDS = 3
# 8 bytes per call: well below any real leak (the smallest heap block is 32
# bytes), above the few kilobytes that caches of the interpreter's own
# (typing's, the allocator's bookkeeping) move by from one round to the next.
HEAP_SLACK = 8 * CALLS
# One block per four calls: a leak of an object per call is four times that.
BLOCK_SLACK = CALLS // 4
FREE_THREADED = bool(sysconfig.get_config_var("Py_GIL_DISABLED"))


def run_probe_script(script: Path) -> list[dict]:
    env = dict(os.environ)
    if not FREE_THREADED:  # where the objects' allocator can be chosen at all
        env["PYTHONMALLOC"] = "malloc"
    done = subprocess.run(
        [sys.executable, str(script), str(CALLS), str(ROUNDS)],
        env=env, capture_output=True, text=True, timeout=600,
    )
    assert done.returncode == 0, done.stderr
    rows = [json.loads(line) for line in done.stdout.splitlines()]
    if rows and rows[0].get("unmeasurable"):
        pytest.skip("the allocator in use does not report its heap (a sanitizer run)")
    return rows


@pytest.fixture(scope="module")
def measurements() -> dict[str, dict]:
    return {row["operation"]: row for row in run_probe_script(PROBE)}


def grows(row: dict) -> bool:
    return row["heap_per_round"] > HEAP_SLACK or row["blocks_per_round"] > BLOCK_SLACK


def test_every_public_call_is_flat(measurements):
    growing = {
        name: row for name, row in measurements.items()
        if grows(row) or row["objects_per_round"] > 0
    }
    assert not growing, growing


def test_the_probe_sees_a_real_leak(tmp_path):
    # The same measurement over an operation that keeps one list per call
    # must report growth, or the test above proves nothing.
    script = tmp_path / "leaky.py"
    script.write_text(
        "import sys\n"
        f"sys.path.insert(0, {str(PROBE.parent)!r})\n"
        "import leak_probe\n"
        "kept = []\n"
        "leak_probe.OPERATIONS = {'leak': lambda: kept.append([0])}\n"
        "leak_probe.main()\n"
    )
    (row,) = run_probe_script(script)
    assert grows(row) and row["objects_per_round"] >= CALLS // 2
