"""Running out of memory inside the native layer fails the call with
MemoryError; the process goes on and the next call works. A document decided
while it is scanned needs no memory in proportion to its size. Explaining a value
with millions of failures lists the first thousand and counts the rest, so
it stays within the same small allowance."""

import subprocess
import sys

import pytest

from native_stack import SANITIZED

# Each case runs in a child whose address space is capped a little above
# what it already uses, so the call under test is the one that runs out.
CHILD = """
import resource, sys
import tarnwick as t

def used_address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024

text = "[" + ",".join(["1"] * 4_000_000) + "]"
bad = list(range(2_000_000))
long_key = {"k" * (64 * 1024 * 1024): "v"}
cap = used_address_space() + 48 * 1024 * 1024
_, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (cap, hard))
call = {
    "is_valid_json": lambda: t.complement(list[str]).is_valid_json(text),  # decided on the parsed tree
    "is_valid_json while scanning": lambda: t.Validator(list[int]).is_valid_json(text),
    "load": lambda: t.Validator(list[int]).load(text),
    "validate": lambda: t.Validator(dict[str, int]).validate(long_key),
    "validate with millions of failures": lambda: t.Validator(list[str]).validate(bad),
}[sys.argv[1]]
try:
    result = call()
except MemoryError:
    outcome = "MemoryError"
except t.ValidationError:
    outcome = "ValidationError"
else:
    outcome = "answered" if result in (True, None) else repr(result)
resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
assert t.Validator(list[int]).is_valid_json("[1, 2]")
print(outcome)
"""


@pytest.mark.skipif(SANITIZED, reason="the sanitizer reserves the address space")
@pytest.mark.parametrize(
    "entry, outcome",
    [
        ("is_valid_json", "MemoryError"),
        ("is_valid_json while scanning", "answered"),
        ("load", "MemoryError"),
        ("validate", "MemoryError"),
        ("validate with millions of failures", "ValidationError"),
    ],
)
def test_exhaustion_is_a_memory_error(entry, outcome):
    done = subprocess.run([sys.executable, "-c", CHILD, entry], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.strip() == outcome
