"""One benchmark workload: a title, tarnwick's callable, the peers' callables
and how many items one call handles. Each callable runs one iteration with
no arguments; bench/run times them side by side."""
from dataclasses import dataclass, field
from typing import Callable


@dataclass
class Workload:
    title: str
    tarnwick: Callable[[], object]
    peers: dict[str, Callable[[], object]] = field(default_factory=dict)
    per: int = 1
