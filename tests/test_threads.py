"""Many threads share validators, build new ones and check values and JSON
texts at once; every thread gets exactly the answers one thread gets alone."""

import json
import subprocess
import sys
import textwrap
import threading
from typing import Annotated, Literal, Optional

import annotated_types as at

import tarnwick as t

THREADS = 8


def outcome(validator, value):
    """What one check says, of the value and of its JSON text: membership,
    and the error text of a non-member."""
    text = json.dumps(value)
    answers = [validator.is_valid(value), validator.is_valid_json(text)]
    for check, argument in ((validator.validate, value), (validator.validate_json, text)):
        try:
            check(argument)
        except t.ValidationError as error:
            answers += [str(error), error.errors]
        else:
            answers += [None, None]
    return answers


def make_recursive_validators():
    """Fresh recursive validators: each build pushes and pops per-thread stacks."""
    built = [
        t.recursive(lambda tree: {"value": int, "children": list[tree]}),
        t.recursive(lambda nested: list[nested] | int),
    ]
    if sys.version_info >= (3, 12):
        namespace = {}
        exec("type Tree = list[Tree] | int\ntype Json = dict[str, Json] | list[Json] | str | int | None", namespace)
        built += [t.Validator(namespace["Tree"]), t.Validator(namespace["Json"])]
    return built


SHARED = [
    t.Validator({"id": int, "name": str, "email?": str, "tags": list[str], "score": float}),
    t.Validator(list[int] | dict[str, int] | Literal["a", "b"]),
    t.Validator(Annotated[int, at.Gt(0), at.Le(10)] | Optional[str]),
    *make_recursive_validators(),
]
VALUES = [
    {"id": 1, "name": "x", "tags": ["a"], "score": 1.5},
    {"id": "1", "name": 2, "tags": ["a", 3], "score": 1, "extra": 0},
    [1, 2, "x"], {"k": 1}, {"k": "v"}, "a", "c", 5, 11, None,
    {"value": 1, "children": [{"value": 2, "children": []}]},
    {"value": 1, "children": [{"value": "x", "children": []}]},
    [[[1]], 2], [[["x"]]],
]


def run_threads(work):
    results = [None] * THREADS
    errors = []
    barrier = threading.Barrier(THREADS)

    def run(index):
        try:
            barrier.wait()
            results[index] = work()
        except BaseException as error:  # reported below, with the thread's result
            errors.append(error)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors, errors
    return results


def test_shared_and_new_validators_answer_as_on_one_thread():
    expected_shared = [[outcome(v, x) for x in VALUES] for v in SHARED]
    expected_new = [[outcome(v, x) for x in VALUES] for v in make_recursive_validators()]

    def work():
        answers = []
        for _ in range(20):
            answers.append([[outcome(v, x) for x in VALUES] for v in SHARED])
            fresh = make_recursive_validators()
            answers.append([[outcome(v, x) for x in VALUES] for v in fresh])
            assert fresh == make_recursive_validators()
        return answers

    for answers in run_threads(work):
        assert answers == [expected_shared, expected_new] * 20


def test_once_initialised_cells_hold_under_concurrent_first_use():
    # A fresh interpreter, so the typing names, the repr instance, the marker
    # table and the precompute are all first used by eight threads at once.
    script = textwrap.dedent(
        """
        import threading
        from typing import Annotated, Optional
        import annotated_types as at
        import tarnwick as t

        barrier = threading.Barrier(8)
        shared = t.Validator(dict[str, list[int]])
        results = []

        def run():
            barrier.wait()
            v = t.Validator(Optional[Annotated[int, at.Gt(0)]])
            try:
                shared.validate({"k": [1, "x" * 200, [2] * 50]})
            except t.ValidationError as error:
                text = str(error)
            results.append((repr(v), v.is_valid(1), v.is_valid(0), text))

        threads = [threading.Thread(target=run) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert len(results) == 8 and len(set(results)) == 1, results
        print(results[0])
        """
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert "Annotated[int, Gt(0)]" in done.stdout and "True, False" in done.stdout
