"""Filtering a drawn candidate by membership, with a clear failure instead of
an endless search.

Intersections, complements, predicates and the constraints that cannot be
built directly draw from the positive side and keep what the node accepts.
Each draw tries a few candidates before giving the example up, and each
filter counts what it saw: when, after many candidates, almost none was
accepted, the filter raises `FilterTooStrict` naming the node, rather than
leaving hypothesis to report its filter health check about no node at all.
The error is a `FailedHealthCheck`, which hypothesis raises at once instead
of reporting it as a failing example of the test (it is a fault of the
strategy, not of the code under test).
A filter that has accepted a few candidates is trusted from then on, so
rejections met while shrinking a failing example never turn into that error.
"""

from hypothesis import reject
from hypothesis import strategies as st
from hypothesis.errors import FailedHealthCheck

ATTEMPTS_PER_DRAW = 20
TRUSTED_AFTER = 5  # accepted candidates
GIVE_UP_AFTER = 2_000  # candidates seen while fewer than TRUSTED_AFTER were accepted


class FilterTooStrict(FailedHealthCheck):
    """A filtered part of a schema rejected nearly every candidate drawn."""


class _Tally:
    __slots__ = ("seen", "accepted")

    def __init__(self):
        self.seen = 0
        self.accepted = 0


def guarded_filter(candidates, accepts, describe):
    """Values of `candidates` for which `accepts(value)` is true. `describe`
    gives the node's text for the error (called only when failing)."""
    tally = _Tally()

    @st.composite
    def accepted(draw):
        for _ in range(ATTEMPTS_PER_DRAW):
            value = draw(candidates)
            tally.seen += 1
            if accepts(value):
                tally.accepted += 1
                return value
            if tally.accepted < TRUSTED_AFTER and tally.seen >= GIVE_UP_AFTER:
                raise FilterTooStrict(
                    f"cannot generate members of {describe()}: {tally.accepted} of the {tally.seen} candidates "
                    "drawn for it were members. Candidates come from the positive side of an intersection, "
                    "from everything for a complement, or from the base of a constraint that cannot be built "
                    "directly (a predicate, an unusual bound); register a strategy for the class involved, or "
                    "write the schema so that its positive side is narrower")
        reject()

    return accepted()
