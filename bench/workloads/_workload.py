"""One benchmark workload: tarnwick's callable and the peers' callables that do
the same job, each running one iteration with no arguments. `per` is how many
items one call handles, so figures can be quoted per item."""

from dataclasses import dataclass, field
from typing import Callable


@dataclass
class Workload:
    title: str
    tarnwick: Callable[[], object]
    peers: dict[str, Callable[[], object]] = field(default_factory=dict)
    per: int = 1
