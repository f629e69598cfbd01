"""One benchmark workload: tarnwick's callable and its peers', each running
one iteration with no arguments; `per` is how many items one call handles."""

from dataclasses import dataclass, field
from typing import Callable


@dataclass
class Workload:
    title: str
    tarnwick: Callable[[], object]
    peers: dict[str, Callable[[], object]] = field(default_factory=dict)
    per: int = 1
