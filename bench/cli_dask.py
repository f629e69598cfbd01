"""`tarnwick check --dask local:2` against `--jobs 2` and `--jobs 1` on one large JSON Lines file.

Each setting is one whole run of the command, as a user runs it: the Dask
run includes starting a local cluster of two worker processes and stopping
it. The file (SIZE megabytes of user records, 1% invalid) and schema are
those of bench/cli_jobs.py. Prints the wall time, CPU time and throughput of
each setting, the Dask overhead over `--jobs 2` (wall time of the Dask run
over that of `--jobs 2`, less one), and checks that all three reports are
the same.

    .venv-3.13/bin/python bench/cli_dask.py [SIZE_MB]   # default 100
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from cli_jobs import SCHEMA_MODULE, children_cpu_seconds, write_records

SETTINGS = {"--jobs 1": ["--jobs", "1"], "--jobs 2": ["--jobs", "2"], "--dask local:2": ["--dask", "local:2"]}


def timed_check(directory: Path, options: list[str]) -> tuple[float, float, bytes]:
    command = [sys.executable, "-m", "tarnwick", "check", "--no-progress", *options, "bench_cli_schema:User", "users.jsonl"]
    cpu_before = children_cpu_seconds()
    start = time.perf_counter()
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 1:
        raise SystemExit(f"unexpected exit status {result.returncode}: {result.stderr.decode()[:500]}")
    return elapsed, children_cpu_seconds() - cpu_before, result.stdout


def main() -> None:
    size_mb = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    with tempfile.TemporaryDirectory(prefix="tarnwick-dask-bench-") as temporary:
        directory = Path(temporary)
        (directory / "bench_cli_schema.py").write_text(SCHEMA_MODULE)
        lines = write_records(directory / "users.jsonl", size_mb << 20)
        size = os.path.getsize(directory / "users.jsonl")
        print(f"file: {size / 2**20:.0f} MiB, {lines} lines; cores: {os.cpu_count()}, "
              f"load average: {os.getloadavg()[0]:.1f}")
        walls = {}
        reports = set()
        for label, options in SETTINGS.items():
            elapsed, cpu, report = timed_check(directory, options)
            walls[label] = elapsed
            reports.add(report)
            invalid = report.count(b"\n")
            print(f"{label}: {elapsed:.2f} s wall, {cpu:.2f} s CPU, {size / 2**20 / elapsed:.0f} MiB/s, "
                  f"{invalid} invalid reported")
        print(f"Dask overhead over --jobs 2: {walls['--dask local:2'] / walls['--jobs 2'] - 1:+.0%}; "
              f"reports identical: {len(reports) == 1}")


if __name__ == "__main__":
    main()
