"""`tarnwick check --dask local:2` against `--jobs 2` and `--jobs 1` on one large JSON Lines file.

Each setting is one whole run of the command, as a user runs it: the Dask
run includes starting a local cluster of two worker processes and stopping
it. The file (SIZE megabytes of user records, 1% invalid) and schema are
those of bench/cli_jobs.py. Prints the wall time, CPU time and throughput of
each setting, the Dask overhead over `--jobs 2` (wall time of the Dask run
over that of `--jobs 2`, less one), with the local cluster's start and on a
cluster already running, and checks that all the reports are the same.

    .venv-3.13/bin/python bench/cli_dask.py [SIZE_MB]   # default 100
"""

import contextlib
import os
import subprocess
import sys
import time
from pathlib import Path

from cli_jobs import children_cpu_seconds, records_file

SETTINGS = {"--jobs 1": ["--jobs", "1"], "--jobs 2": ["--jobs", "2"], "--dask local:2": ["--dask", "local:2"]}
RUNNING = "--dask ADDRESS"  # a cluster of two workers started beforehand: Dask's cost less its start-up


def timed_check(directory: Path, options: list[str]) -> tuple[float, float, bytes]:
    command = [sys.executable, "-m", "tarnwick", "check", "--no-progress", *options, "bench_cli_schema:User", "users.jsonl"]
    cpu_before = children_cpu_seconds()
    start = time.perf_counter()
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 1:
        raise SystemExit(f"unexpected exit status {result.returncode}: {result.stderr.decode()[:500]}")
    return elapsed, children_cpu_seconds() - cpu_before, result.stdout


def print_setting(label: str, elapsed: float, cpu: str, size: int, report: bytes) -> None:
    invalid = report.count(b"\n")
    print(f"{label}: {elapsed:.2f} s wall, {cpu}, {size / 2**20 / elapsed:.0f} MiB/s, {invalid} invalid reported")


@contextlib.contextmanager
def running_cluster(directory: Path):
    """A local cluster of two worker processes, started in ``directory`` so they import the schema there."""
    from distributed import LocalCluster

    previous = os.getcwd()
    os.chdir(directory)
    try:
        with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=":0") as cluster:
            yield cluster.scheduler_address
    finally:
        os.chdir(previous)


def main() -> None:
    size_mb = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    with records_file(size_mb) as (directory, size):
        walls = {}
        reports = set()
        for label, options in SETTINGS.items():
            elapsed, cpu, report = timed_check(directory, options)
            walls[label] = elapsed
            reports.add(report)
            print_setting(label, elapsed, f"{cpu:.2f} s CPU", size, report)
        with running_cluster(directory) as address:
            elapsed, _, report = timed_check(directory, ["--dask", address])
        walls[RUNNING] = elapsed
        reports.add(report)
        print_setting(RUNNING, elapsed, "workers' CPU not counted", size, report)
        print(f"Dask overhead over --jobs 2: {walls['--dask local:2'] / walls['--jobs 2'] - 1:+.0%} with the "
              f"cluster's start, {walls[RUNNING] / walls['--jobs 2'] - 1:+.0%} on a running cluster; "
              f"reports identical: {len(reports) == 1}")


if __name__ == "__main__":
    main()
