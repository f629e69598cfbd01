"""Pattern constraints against Python's re: matching typical validation
patterns through a validator (is_valid) against a precompiled re.fullmatch,
and the first use of a pattern (building the validator and checking one
text) against re.compile with re's cache purged. That first use is timed in
one process, where what the engine keeps per process is warm after the first
iteration; bench/fresh_first_use.py times it in fresh interpreters."""
import re
from typing import Annotated

from _workload import Workload

import tarnwick as t

CASES = [
    ("email", r"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}", "john.doe+newsletter@example-mail.com"),
    ("UUID", r"[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}",
     "123e4567-e89b-12d3-a456-426614174000"),
    ("ISO date", r"\d{4}-\d{2}-\d{2}", "2024-06-01"),
    ("user name", r"[a-z0-9_-]{3,16}", "user_name-42"),
    (r"\w+ on non-ASCII text", r"\w+", "Größenwahn_Übermäßigkeit_日本語テキスト_Ελληνικά"),
]


def matching(title, pattern, text):
    compiled = re.compile(pattern)
    validator = t.Validator(Annotated[str, compiled])
    assert validator.is_valid(text) and compiled.fullmatch(text)
    return Workload(f"pattern match: {title}", lambda: validator.is_valid(text),
                    {"re.fullmatch": lambda: compiled.fullmatch(text)})


def first_use(title, pattern, text):
    spec = Annotated[str, re.compile(pattern)]

    def purged_compile():
        re.purge()
        return re.compile(pattern)

    return Workload(f"pattern first use: {title}", lambda: t.Validator(spec).is_valid(text),
                    {"re.compile, cache purged": purged_compile})


WORKLOADS = [matching(*case) for case in CASES] + [first_use(*case) for case in CASES]
