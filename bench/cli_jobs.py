"""`tarnwick check --jobs 2` against `--jobs 1` on one large generated JSON Lines file.

Not a `bench/workloads` workload: one run checks a whole file in fresh
processes, so it is timed once per setting, end to end, as a user runs it.
The file (SIZE megabytes of user records, 1% of them invalid) and the schema
module are written to a temporary directory that is removed afterwards.
Prints the wall time, CPU time and throughput of each setting, the speed-up
(which needs two idle cores to show: CPU time tells what the work costs), and the
peak resident memory of any one process, which stays flat as the file grows
because the command streams.

    .venv-3.13/bin/python bench/cli_jobs.py [SIZE_MB]   # default 150
"""

import contextlib
import os
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Iterator

SCHEMA_MODULE = '''
import re
from typing import Annotated
import tarnwick

User = tarnwick.Validator({
    "id": int,
    "name": str,
    "email": Annotated[str, re.compile(r"[a-z0-9.]+@[a-z0-9]+\\.[a-z]{2,}")],
    "tags": list[str],
    "score": float,
    "active": bool,
    "address?": {"city": str, "zip": Annotated[str, re.compile(r"[0-9]{5}")]},
})
'''


def write_records(path: Path, size_bytes: int) -> int:
    """Writes records until the file reaches `size_bytes`; returns the line count."""
    lines = 0
    written = 0
    with open(path, "w") as out:
        while written < size_bytes:
            batch = []
            for i in range(lines, lines + 10_000):
                score = "1" if i % 100 == 0 else f"{(i % 997) / 7 + 0.5:.3f}"  # every 100th invalid
                batch.append(
                    f'{{"id": {i}, "name": "user number {i}", "email": "user.{i}@example.org", '
                    f'"tags": ["alpha", "beta", "t{i % 13}"], "score": {score}, "active": {"true" if i % 2 else "false"}, '
                    f'"address": {{"city": "Springfield", "zip": "{10000 + i % 89999}"}}}}\n'
                )
            text = "".join(batch)
            out.write(text)
            written += len(text)
            lines += len(batch)
    return lines


def children_cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_check(directory: Path, jobs: int) -> tuple[float, float, int]:
    command = [sys.executable, "-m", "tarnwick", "check", "--no-progress", "--jobs", str(jobs),
               "bench_cli_schema:User", "users.jsonl"]
    cpu_before = children_cpu_seconds()
    start = time.perf_counter()
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    cpu = children_cpu_seconds() - cpu_before
    if result.returncode != 1:
        raise SystemExit(f"unexpected exit status {result.returncode}: {result.stderr.decode()[:500]}")
    return elapsed, cpu, result.stdout.count(b"\n")


@contextlib.contextmanager
def records_file(size_mb: int) -> Iterator[tuple[Path, int]]:
    """A temporary folder holding the schema module and users.jsonl of about
    size_mb MiB, and the file's size; prints what it made."""
    with tempfile.TemporaryDirectory(prefix="tarnwick-cli-bench-") as temporary:
        directory = Path(temporary)
        (directory / "bench_cli_schema.py").write_text(SCHEMA_MODULE)
        lines = write_records(directory / "users.jsonl", size_mb << 20)
        size = os.path.getsize(directory / "users.jsonl")
        print(f"file: {size / 2**20:.0f} MiB, {lines} lines; cores: {os.cpu_count()}, "
              f"load average: {os.getloadavg()[0]:.1f}")
        yield directory, size


def main() -> None:
    size_mb = int(sys.argv[1]) if len(sys.argv) > 1 else 150
    with records_file(size_mb) as (directory, size):
        results = {}
        for jobs in (1, 2):
            elapsed, cpu, reported = timed_check(directory, jobs)
            results[jobs] = elapsed
            print(f"--jobs {jobs}: {elapsed:.2f} s wall, {cpu:.2f} s CPU, {size / 2**20 / elapsed:.0f} MiB/s, "
                  f"{reported} invalid reported")
        peak_mib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
        print(f"speed-up --jobs 2 / --jobs 1: {results[1] / results[2]:.2f}x; "
              f"peak resident memory of one process: {peak_mib:.0f} MiB")


if __name__ == "__main__":
    main()
