"""Running a case on a small native stack: 256 KiB, and eight times that
under AddressSanitizer, whose guard zones make every native frame larger (the
native layer scales its own stack bounds alike). Each case runs in a child
interpreter, so a stack overflow is a failed test instead of a crashed run."""

import os
import subprocess
import sys
import textwrap

SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")
SMALL_STACK = 256 * 1024 * (8 if SANITIZED else 1)

# Runs `main()` of the case on a thread with the small stack and prints
# "done" after it returned without raising. Cases may call `chain(count,
# layers, innermost)`: `count` definitions, each a body of `layers` wrappings
# (2 levels each) naming the previous definition.
HARNESS = """
import sys, threading
from typing import Literal
import tarnwick
from tarnwick import Validator, complement, intersection, nothing, recursive, union

def wrapped(node, layers):
    for _ in range(layers):
        node = complement(intersection(int, node))
    return node

def chain(count, layers, innermost):
    v = Validator(innermost)
    for _ in range(count):
        v = recursive(lambda X, previous=v: wrapped(previous, layers))
    return v

{body}

outcome = []
def run():
    main()
    outcome.append("done")
threading.stack_size({stack})
thread = threading.Thread(target=run)
thread.start()
thread.join()
print(outcome[0] if outcome else "main raised")
"""


def finishes_on_a_small_stack(body: str, timeout: float = 600) -> None:
    """Asserts that the case's `main()` returns on a thread with the small stack."""
    script = HARNESS.format(body=textwrap.dedent(body), stack=SMALL_STACK)
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=timeout)
    assert completed.returncode == 0, completed.stderr[-2000:]
    assert completed.stdout.strip() == "done", completed.stderr[-2000:]
