"""Runs every workload of bench/workloads/ and prints, for each, tarnwick's
median time and each peer's with the ratio peer / tarnwick, all from this one
run. `python bench/measure.py [--json FILE] [name-filter]`; with --json the
figures are also written to FILE (one record a workload) for bench/plot.py.

Each callable is calibrated to about 20 ms per repeat and timed over a few
repeats, interleaved with the other callables of its workload; the median
repeat is reported per call (and per item when a call handles several)."""

import argparse
import importlib.util
import json
import os
import pathlib
import platform
import statistics
import sys
import time
import traceback

HERE = pathlib.Path(__file__).resolve().parent
WORKLOADS = HERE / "workloads"
TARGET_SECONDS = 0.02
REPEATS = 7


def load_modules(name_filter):
    sys.path.insert(0, str(WORKLOADS))
    for path in sorted(WORKLOADS.glob("*.py")):
        if path.name.startswith("_") or (name_filter and name_filter not in path.stem):
            continue
        spec = importlib.util.spec_from_file_location(f"workload_{path.stem}", path)
        module = importlib.util.module_from_spec(spec)
        try:
            spec.loader.exec_module(module)
        except Exception as error:  # a workload whose forms are not there yet
            print(f"{path.stem}: skipped ({type(error).__name__}: {error})")
            continue
        yield path.stem, module


def calibrated_loops(function):
    """How many calls take about TARGET_SECONDS."""
    loops = 1
    while True:
        start = time.perf_counter()
        for _ in range(loops):
            function()
        elapsed = time.perf_counter() - start
        if elapsed >= TARGET_SECONDS / 4 or loops >= 1 << 24:
            return max(1, int(loops * TARGET_SECONDS / max(elapsed, 1e-9)))
        loops *= 4


def median_seconds(functions):
    """The median time per call of each function. Repeats are interleaved
    (one sample of each function in turn), so a change in the machine's load
    weighs on every function alike and the ratios stay comparable."""
    loops = [calibrated_loops(function) for function in functions]
    samples = [[] for _ in functions]
    for _ in range(REPEATS):
        for function, count, times in zip(functions, loops, samples):
            start = time.perf_counter()
            for _ in range(count):
                function()
            times.append((time.perf_counter() - start) / count)
    return [statistics.median(times) for times in samples]


def shown(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:8.2f} {unit}"
    return f"{seconds / 1e-9:8.1f} ns"


def report(workload):
    """Prints the workload's figures and returns them: seconds per call by name."""
    names = ["tarnwick", *workload.peers]
    medians = median_seconds([workload.tarnwick, *workload.peers.values()])
    width = max(len(name) for name in names) + 2
    ours = medians[0]
    for name, seconds in zip(names, medians):
        per = f"  ({shown(seconds / workload.per).strip()} per item)" if workload.per > 1 else ""
        ratio = f"   {seconds / ours:6.2f}x tarnwick's time" if name != "tarnwick" else ""
        print(f"  {name:<{width}}{shown(seconds)}{per}{ratio}")
    return dict(zip(names, medians))


def machine():
    load = " ".join(f"{figure:.2f}" for figure in os.getloadavg())
    return {"when": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), "python": platform.python_version(),
            "processor": platform.processor() or platform.machine(), "cores": os.cpu_count(),
            "load average": load}


def main():
    parser = argparse.ArgumentParser(description="Run the benchmark workloads.")
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures to this file")
    parser.add_argument("name_filter", nargs="?", default="")
    arguments = parser.parse_args()
    failed = False
    records = []
    for name, module in load_modules(arguments.name_filter):
        for workload in module.WORKLOADS:
            print(f"{name}: {workload.title}")
            try:
                seconds = report(workload)
            except Exception:
                failed = True
                traceback.print_exc()
                continue
            records.append({"family": name, "title": workload.title, "per": workload.per, "seconds": seconds})
    if arguments.json:
        arguments.json.write_text(json.dumps({"machine": machine(), "workloads": records}, indent=1))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
