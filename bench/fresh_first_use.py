"""The first use of a pattern in a fresh interpreter, against re.

`bench/workloads/patterns.py` times first use inside one process, where
whatever the engine keeps per process (the UTF-8 tries of large classes) is
warm after the first iteration. This script starts a new interpreter for every
sample instead. Inside each, after the imports and one unrelated use of the
same machinery (so that neither side pays for loading itself), it times only
the first build of the pattern with time.perf_counter_ns:
- tarnwick: `Validator(Annotated[str, re.compile(p)]).is_valid(text)`, the
  compiled pattern made before the clock starts;
- re: `re.purge(); re.compile(p)`, in its own fresh interpreter.
Samples of the two sides alternate, and the medians are printed with their
ratio. `python bench/fresh_first_use.py [samples] [--cold]`; --cold skips the
unrelated warm-up use."""

import pathlib
import statistics
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "workloads"))

# Beyond the workload's patterns: the other fixed Unicode classes, negated,
# and the word boundary, whose test shares the word class's data.
CLASS_CASES = [
    (r"\W+", r"\W+", "-- «»: ¿?"),
    (r"\d+", r"\d+", "2024١٢٣"),
    (r"\D+", r"\D+", "Größe"),
    (r"\s+", r"\s+", " \t\u3000 "),
    (r"\S+", r"\S+", "Größe_日本"),
    (r"(?i)\w+", r"(?i)\w+", "Größenwahn_Übermäßigkeit"),
    (r"\b\w+\b with .*", r"\b\w+\b.*", "Größenwahn, Übermäßigkeit"),
]

TARNWICK_CHILD = """
import re, sys, time
from typing import Annotated
import tarnwick as t
pattern, text, warm = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
if warm:
    t.Validator(Annotated[str, re.compile("x[yz]")]).is_valid("xy")
spec = Annotated[str, re.compile(pattern)]
start = time.perf_counter_ns()
ok = t.Validator(spec).is_valid(text)
elapsed = time.perf_counter_ns() - start
assert ok
print(elapsed)
"""

RE_CHILD = """
import re, sys, time
pattern, warm = sys.argv[1], sys.argv[3] == "1"
if warm:
    re.compile("x[yz]")
start = time.perf_counter_ns()
re.purge()
re.compile(pattern)
elapsed = time.perf_counter_ns() - start
print(elapsed)
"""


def sample(child, pattern, text, warm):
    out = subprocess.run([sys.executable, "-c", child, pattern, text, "1" if warm else "0"],
                         check=True, capture_output=True, text=True).stdout
    return int(out)


def main(argv):
    from patterns import CASES  # noqa: E402 (the workload's table of patterns)

    warm = "--cold" not in argv
    numbers = [a for a in argv if a.isdigit()]
    samples = int(numbers[0]) if numbers else 31
    print(f"first use in a fresh interpreter, median of {samples} processes each"
          f"{'' if warm else ' (cold: no warm-up use)'}")
    print(f"{'pattern':28} {'tarnwick':>10} {'re.compile':>11} {'ratio':>7}")
    for title, pattern, text in CASES + CLASS_CASES:
        ours, theirs = [], []
        for _ in range(samples):
            ours.append(sample(TARNWICK_CHILD, pattern, text, warm))
            theirs.append(sample(RE_CHILD, pattern, text, warm))
        mine, re_ = statistics.median(ours), statistics.median(theirs)
        print(f"{title:28} {mine / 1000:8.1f}µs {re_ / 1000:9.1f}µs {mine / re_:6.2f}x")


if __name__ == "__main__":
    main(sys.argv[1:])
