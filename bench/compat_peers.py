"""Subschema decisions on a corpus of JSON Schema pairs (tests/schema_pairs.py):
tarnwick against jsonsubschema and subschema. For each tool and pair: the
answer (subset, not subset, or undecided — an exception or a declined proof),
whether a definite answer is correct, and the time per pair (median of a few
runs, schemas read from their JSON form each time, as a user would). tarnwick
answers with `relation_to` and, where that is not "subset", looks for a
checked JSON witness (`counterexample_json`), and answers "not subset" only
with one: a validator read from a JSON Schema holds JSON values only, so any
difference has a JSON document that shows it, but a difference the search
cannot build a document for leaves the pair undecided.

Each tool runs in a worker process of its own, limited to 2 GB of memory and
30 s per pair: a pair that exhausts either counts as undecided (and the
worker is started again for the next pair).

`python bench/compat_peers.py [--pairs] [--repeats N]`; --pairs lists every
pair a tool answered wrongly or left undecided."""

import argparse
import multiprocessing
import pathlib
import resource
import statistics
import sys
import time
import warnings

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))

import schema_pairs  # noqa: E402

import tarnwick  # noqa: E402

SUBSET, NOT_SUBSET, UNDECIDED = "subset", "not subset", "undecided"


def tarnwick_answer(a, b):
    va, vb = tarnwick.from_json_schema(a), tarnwick.from_json_schema(b)
    relation = va.relation_to(vb)
    if relation == "subset":
        return SUBSET
    return NOT_SUBSET if va.counterexample_json(vb) is not None else UNDECIDED


def jsonsubschema_answer(a, b):
    import jsonsubschema

    try:
        return SUBSET if jsonsubschema.isSubschema(a, b) else NOT_SUBSET
    except Exception:
        return UNDECIDED
    except RecursionError:
        return UNDECIDED


def subschema_answer(a, b):
    import subschema

    try:
        return SUBSET if subschema.is_subschema(a, b) else NOT_SUBSET
    except Exception:
        return UNDECIDED


TOOLS = {"tarnwick": tarnwick_answer, "jsonsubschema": jsonsubschema_answer, "subschema": subschema_answer}


MEMORY_BYTES = 2 << 30
SECONDS_PER_PAIR = 30


def timed(answer, pair, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        found = answer(pair.a, pair.b)
        times.append(time.perf_counter() - start)
    return found, statistics.median(times)


def worker(tool, first, repeats, results):
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_BYTES, MEMORY_BYTES))
    warnings.simplefilter("ignore")
    sys.setrecursionlimit(10_000)
    for index in range(first, len(schema_pairs.PAIRS)):
        try:
            found, seconds = timed(TOOLS[tool], schema_pairs.PAIRS[index], repeats)
        except MemoryError:
            found, seconds = UNDECIDED, float("nan")
        results.put((index, found, seconds))


def answers(tool, repeats):
    """(answer, seconds) per pair, each tool in a bounded worker process."""
    context = multiprocessing.get_context("spawn")
    found = {}
    while len(found) < len(schema_pairs.PAIRS):
        results = context.Queue()
        process = context.Process(target=worker, args=(tool, len(found), repeats, results), daemon=True)
        process.start()
        while len(found) < len(schema_pairs.PAIRS):
            try:
                index, answer, seconds = results.get(timeout=SECONDS_PER_PAIR * repeats + 10)
            except Exception:  # a pair past its time, or a worker that died
                found[len(found)] = (UNDECIDED, SECONDS_PER_PAIR)
                process.kill()
                break
            found[index] = (answer, seconds)
        process.join(timeout=1)
    return [found[i] for i in range(len(schema_pairs.PAIRS))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", action="store_true", help="list the pairs a tool got wrong or left undecided")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    warnings.simplefilter("ignore")
    pairs = schema_pairs.PAIRS
    print(f"{len(pairs)} pairs ({sum(p.subset for p in pairs)} subsets)")
    print(f"{'tool':15} {'decided':>8} {'correct':>8} {'wrong':>6} {'median/pair':>12} {'total':>9}")
    for tool in TOOLS:
        decided = correct = 0
        wrong, undecided, times = [], [], []
        for pair, (found, seconds) in zip(pairs, answers(tool, args.repeats)):
            if seconds == seconds:  # not NaN
                times.append(seconds)
            if found == UNDECIDED:
                undecided.append(pair.name)
                continue
            decided += 1
            if (found == SUBSET) == pair.subset:
                correct += 1
            else:
                wrong.append(f"{pair.name} (answered {found})")
        print(
            f"{tool:15} {decided:>8} {correct:>8} {len(wrong):>6} "
            f"{statistics.median(times) * 1e3:>9.3f} ms {sum(times):>7.2f} s"
        )
        if args.pairs:
            for name in wrong:
                print(f"    wrong: {name}")
            for name in undecided:
                print(f"    undecided: {name}")


if __name__ == "__main__":
    main()
