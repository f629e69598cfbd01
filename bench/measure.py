"""Runs every workload of bench/workloads/ and prints, for each, tarnwick's
median time and each peer's with the ratio peer / tarnwick, all from this one
run. `python bench/measure.py [name-filter]`.

Each callable is calibrated to about 20 ms per repeat and timed over a few
repeats, interleaved with the other callables of its workload; the median
repeat is reported per call (and per item when a call handles several)."""

import importlib.util
import pathlib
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
    names = ["tarnwick", *workload.peers]
    medians = median_seconds([workload.tarnwick, *workload.peers.values()])
    width = max(len(name) for name in names) + 2
    ours = medians[0]
    for name, seconds in zip(names, medians):
        per = f"  ({shown(seconds / workload.per).strip()} per item)" if workload.per > 1 else ""
        ratio = f"   {seconds / ours:6.2f}x tarnwick's time" if name != "tarnwick" else ""
        print(f"  {name:<{width}}{shown(seconds)}{per}{ratio}")


def main():
    name_filter = sys.argv[1] if len(sys.argv) > 1 else ""
    failed = False
    for name, module in load_modules(name_filter):
        for workload in module.WORKLOADS:
            print(f"{name}: {workload.title}")
            try:
                report(workload)
            except Exception:
                failed = True
                traceback.print_exc()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
