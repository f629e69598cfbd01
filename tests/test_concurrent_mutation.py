"""Threads change lists, dicts and sets while other threads check them.

On a free-threaded interpreter this is where a check that read a container's
storage without the container's lock would read freed memory; on any
interpreter every answer must be one that a single thread gives for some state
the value passes through, or the report that the value changed while it was
checked. Each scenario lists the states its mutators move between, and the
single-threaded answers for those states are the allowed ones."""

import itertools
import random
import sys
import threading
import types
import typing
from typing import Annotated

import annotated_types as at
import pytest

import tarnwick as t

MUTATED = "mutated_during_validation"
MUTATORS = 3
CHECKERS = 3
ROUNDS = 1000


def error_key(error):
    # The value text shows the value as it was when the error was noticed, so
    # only the code, the place and what was expected identify an error. A
    # mutation report may name the value or any part of it that changed.
    if error["code"] == MUTATED:
        return (MUTATED,)
    return (error["code"], error["path"], error["expected"])


def error_keys(validator, value):
    try:
        validator.validate(value)
    except t.ValidationError as error:
        return {error_key(e) for e in error.errors}
    return set()


class Scenario:
    """A shared value, the states its mutators move it between, and the
    mutators themselves (each takes the value and a random generator; one
    runs at a time, so each keeps the value within its states)."""

    def __init__(self, value, states, mutators):
        self.value, self.states, self.mutators = value, states, mutators

    def allowed(self, spec):
        """The errors a check may report: those of some state, and, next to a
        mutation report, those of some state against a union's member (a
        union explains the branch that saw the value change)."""
        validator = t.Validator(spec)
        members = [t.Validator(member) for member in typing.get_args(spec)] if isinstance(spec, types.UnionType) else []
        plain = {(MUTATED,)}
        beside_mutation = set()
        for state in self.states:
            plain |= error_keys(validator, state)
            for member in members:
                beside_mutation |= error_keys(member, state)
        return plain, beside_mutation


def list_scenario():
    # Index 0 flips between 1 and "x"; the rest grows, shrinks and is replaced
    # by positive ints, never below one item.
    def flip_head(items, rng):
        items[0] = "x" if items[0] == 1 else 1

    def grow_or_shrink(items, rng):
        if len(items) < 60 or rng.random() < 0.4:
            items.append(rng.randrange(1, 9))
        elif len(items) > 1:
            items.pop()

    def replace_tail(items, rng):
        items[1:] = [rng.randrange(1, 9)] * rng.randrange(0, 80)

    states = [[head] + [2] * n for head in (1, "x") for n in (0, 5)]
    return Scenario([1] * 40, states, [flip_head, grow_or_shrink, replace_tail])


def dict_scenario():
    # "id" flips between an int and a str, "note" and "extra" come and go.
    def flip_id(record, rng):
        record["id"] = "x" if record.get("id") == 1 else 1

    def toggle(name, value):
        def mutate(record, rng):
            if record.pop(name, None) is None:
                record[name] = value
        return mutate

    states = []
    for bad_id, note, extra in itertools.product((False, True), repeat=3):
        state = {"id": "x" if bad_id else 1, "name": "n"}
        if note:
            state["note"] = "s"
        if extra:
            state["extra"] = 0
        states.append(state)
    return Scenario({"id": 1, "name": "n"}, states, [flip_id, toggle("note", "s"), toggle("extra", 0)])


def set_scenario():
    def churn(members, rng):
        number = rng.randrange(100)
        if number in members:
            members.discard(number)
        else:
            members.add(number)

    def flip_text(members, rng):
        if "x" in members:
            members.discard("x")
        else:
            members.add("x")

    states = [set(range(5)), set(range(5)) | {"x"}]
    return Scenario(set(range(30)), states, [churn, flip_text])


def nested_scenario():
    # Rows of a list change in place, are replaced, and come and go (5 to 10
    # of them); a row's error does not depend on the other rows, so the states
    # with every row good or every row bad give every row's errors.
    def flip_id(rows, rng):
        row = rows[rng.randrange(5)]
        row["id"] = "x" if row.get("id") == 1 else 1

    def replace_row(rows, rng):
        rows[rng.randrange(5)] = {"id": rng.choice((1, "x")), "name": "n"}

    def grow_or_shrink(rows, rng):
        if len(rows) < 10 and rng.random() < 0.5:
            rows.append({"id": 1, "name": "n"})
        elif len(rows) > 5:
            rows.pop()

    states = [[{"id": value, "name": "n"} for _ in range(10)] for value in (1, "x")]
    return Scenario([{"id": 1, "name": "n"} for _ in range(5)], states, [flip_id, replace_row, grow_or_shrink])


def is_positive(number):
    return number > 0


SCENARIOS = {
    "list": (
        list_scenario,
        [list[int], list[Annotated[int, at.Gt(0)]], list[int | str], list[Annotated[int, at.Predicate(is_positive)]]],
    ),
    "dict": (
        dict_scenario,
        [{"id": int, "name": str, "note?": str}, {"id": int, "name": str, "note?": str, "extra?": int},
         dict[str, int | str]],
    ),
    "nested": (nested_scenario, [list[{"id": int, "name": str}], list[dict[str, int | str]]]),
    "set": (set_scenario, [set[int], set[int | str], frozenset[int] | set[Annotated[int, at.Ge(0)]]]),
}


def unexpected_errors(keys, allowed):
    plain, beside_mutation = allowed
    extra = keys - plain
    if (MUTATED,) in keys:
        extra -= beside_mutation
    return extra


def hammer(scenario, specs, always_valid=False):
    """Runs the mutators against the checkers; returns the unexpected answers
    (with `always_valid`, any False from `is_valid` is one)."""
    validators = [t.Validator(spec) for spec in specs]
    allowed = [scenario.allowed(spec) for spec in specs]
    stop = threading.Event()
    unexpected = []
    crashed = []

    one_at_a_time = threading.Lock()

    def mutate(seed):
        rng = random.Random(seed)
        try:
            while not stop.is_set():
                with one_at_a_time:
                    rng.choice(scenario.mutators)(scenario.value, rng)
        except BaseException as error:  # reported below
            crashed.append(error)

    def check():
        try:
            for _ in range(ROUNDS):
                for validator, keys in zip(validators, allowed):
                    answer = validator.is_valid(scenario.value)
                    if not isinstance(answer, bool) or (always_valid and not answer):
                        unexpected.append((repr(validator), "is_valid", answer))
                    extra = unexpected_errors(error_keys(validator, scenario.value), keys)
                    if extra:
                        unexpected.append((repr(validator), "validate", extra))
        except BaseException as error:  # reported below
            crashed.append(error)

    threads = [threading.Thread(target=mutate, args=(seed,)) for seed in range(MUTATORS)]
    checkers = [threading.Thread(target=check) for _ in range(CHECKERS)]
    for thread in threads + checkers:
        thread.start()
    for thread in checkers:
        thread.join()
    stop.set()
    for thread in threads:
        thread.join()
    assert not crashed, crashed
    return unexpected


@pytest.fixture
def frequent_switches():
    # On an interpreter with the lock, switch threads as often as it allows,
    # so that mutations land between the steps of a check.
    previous = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(previous)


@pytest.mark.parametrize("name", sorted(SCENARIOS))
def test_checks_of_a_changing_value_give_answers_of_some_state(name, frequent_switches):
    make, specs = SCENARIOS[name]
    assert hammer(make(), specs) == []


def test_a_list_that_only_ever_holds_ints_is_always_a_list_of_ints(frequent_switches):
    # The tight loop over a scalar tail reads the list as it is at one moment:
    # whatever the length, every item is an int.
    def resize(items, rng):
        if rng.random() < 0.5:
            items.extend(range(rng.randrange(50)))
        else:
            del items[: rng.randrange(len(items) + 1)]

    scenario = Scenario(list(range(100)), [], [resize, lambda items, rng: items.reverse()])
    assert hammer(scenario, [list[int]], always_valid=True) == []
