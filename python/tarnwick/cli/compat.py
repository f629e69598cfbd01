"""``tarnwick compat OLD NEW``: whether a schema change breaks data, with the value that shows it.

The change is checked in one or both directions, decided soundly by the
relation decision (``relation_to``):

- ``backward`` (the default): every value OLD accepts, NEW accepts — NEW can
  read the data written under OLD;
- ``forward``: every value NEW accepts, OLD accepts — OLD can read new data;
- ``full``: both.

A failing direction is reported with one witness: a value the first schema
accepts and the second rejects, checked against both before it is shown
(JSON text where the value is a JSON value, else its ``repr``). A direction
the decision cannot settle is "undecided", with the reason. Should the
decision leave a direction undecided while a checked witness exists, the
witness settles it as breaking.

OLD and NEW are each ``module:attribute`` or a JSON Schema file (``.json``).
When both are JSON Schema files the question is about JSON documents: a
breaking direction needs a witness that is a JSON document, and a difference
only in Python values no JSON document is (bytes, tuples) does not count.

Exit status: 0 compatible, 1 breaking, 3 undecided, 2 usage error.
"""

from __future__ import annotations

import argparse
import json
from dataclasses import dataclass
from typing import IO, Any

from tarnwick import Validator
from tarnwick.cli.schemas import JSON_SCHEMA_FILE, add_draft_argument, kind_of, parse_reference, validator_for
from tarnwick.cli.usage import UsageError

EXIT_STATUS = {"compatible": 0, "breaking": 1, "undecided": 3}

# Each mode's directions: (name, the schema whose values must be kept, the schema that must keep them).
DIRECTIONS = {
    "backward": (("backward", "old", "new"),),
    "forward": (("forward", "new", "old"),),
    "full": (("backward", "old", "new"), ("forward", "new", "old")),
}

MEANING = {
    "backward": "every value OLD accepts, NEW accepts",
    "forward": "every value NEW accepts, OLD accepts",
}
BROKEN_BY = {"backward": "OLD accepts, NEW rejects", "forward": "NEW accepts, OLD rejects"}

# Why a decision stays open, as far as the schemas show it.
PREDICATE_REASON = "a predicate refinement is involved, and predicates are never compared"
GENERAL_REASON = (
    "the decision could not settle it: a class relation the interpreter does not answer, "
    "a shape the decision does not cover (an alternation of sequence shapes), or the work budget"
)


def add_parser(commands: argparse._SubParsersAction) -> None:
    compat = commands.add_parser(
        "compat",
        help="check whether a schema change breaks data, with a witness",
        description=(
            "Check whether changing schema OLD into NEW is compatible. backward (default): every value OLD "
            "accepts, NEW accepts; forward: every value NEW accepts, OLD accepts; full: both. A breaking "
            "direction is shown with a value that breaks it (JSON where the value is JSON, else its repr). "
            "Exit status: 0 compatible, 1 breaking, 3 undecided, 2 usage error."
        ),
    )
    compat.add_argument("old", metavar="OLD", help="the old schema: module:attribute, or a JSON Schema file (.json)")
    compat.add_argument("new", metavar="NEW", help="the new schema: module:attribute, or a JSON Schema file (.json)")
    compat.add_argument(
        "--mode", choices=tuple(DIRECTIONS), default="backward", help="which direction must hold (default: backward)"
    )
    compat.add_argument("--format", choices=("text", "json"), default="text", help="output format (default: text)")
    add_draft_argument(compat)
    compat.set_defaults(run=run)


@dataclass
class Direction:
    """The outcome of one direction: a relation answer and, when it fails, a witness."""

    name: str
    verdict: str  # "compatible", "breaking" or "undecided"
    witness_json: str | None = None  # the witness as JSON text, when it is a JSON value
    witness_repr: str | None = None  # else its repr
    reason: str | None = None  # why it is undecided, or why a breaking direction has no witness

    def witness_text(self) -> str | None:
        return self.witness_json if self.witness_json is not None else self.witness_repr

    def as_json(self) -> dict[str, Any]:
        found: dict[str, Any] = {"direction": self.name, "verdict": self.verdict, "meaning": MEANING[self.name]}
        if self.witness_json is not None:
            found["witness"] = json.loads(self.witness_json)
        elif self.witness_repr is not None:
            found["witness_repr"] = self.witness_repr
        if self.reason is not None:
            found["reason"] = self.reason
        return found


def undecided_reason(kept: Validator, keeping: Validator) -> str:
    if any("Predicate(" in repr(v) for v in (kept, keeping)):
        return PREDICATE_REASON
    return GENERAL_REASON


def compare(name: str, kept: Validator, keeping: Validator, json_documents: bool = False) -> Direction:
    """Whether every value of ``kept`` is a value of ``keeping``, with a witness when not.

    With ``json_documents`` (two JSON Schema files, whose sets hold JSON
    values only) a witness is shown as a JSON document or not at all.
    """
    relation = kept.relation_to(keeping)
    if relation == "subset":
        return Direction(name, "compatible")
    as_json = kept.counterexample_json(keeping)
    if as_json is not None:
        return Direction(name, "breaking", witness_json=as_json)
    witness = None if json_documents else kept.counterexample(keeping)
    if witness is not None:
        return Direction(name, "breaking", witness_repr=repr(witness))
    if relation == "not_subset":
        return Direction(name, "breaking", reason="no witness value could be built (a class instance or a predicate)")
    return Direction(name, "undecided", reason=undecided_reason(kept, keeping))


def overall(directions: list[Direction]) -> str:
    verdicts = {d.verdict for d in directions}
    if "breaking" in verdicts:
        return "breaking"
    return "undecided" if "undecided" in verdicts else "compatible"


def write_text(out: IO[str], verdict: str, directions: list[Direction]) -> None:
    print(verdict, file=out)
    for d in directions:
        if d.verdict == "breaking":
            witness = d.witness_text()
            shown = f"{BROKEN_BY[d.name]}: {witness}" if witness is not None else d.reason
            print(f"  {d.name} ({MEANING[d.name]}): {shown}", file=out)
        elif d.verdict == "undecided":
            print(f"  {d.name} ({MEANING[d.name]}): undecided: {d.reason}", file=out)


def draft_for(argument: str, args: argparse.Namespace) -> str | None:
    """--draft for the JSON Schema files among OLD and NEW; an error when neither is one."""
    if args.draft is not None and not any(kind_of(each).reads_drafts for each in (args.old, args.new)):
        raise UsageError("--draft applies to a JSON Schema file, and neither OLD nor NEW is one")
    return args.draft if kind_of(argument).reads_drafts else None


def run(args: argparse.Namespace, out: IO[str]) -> int:
    references = {side: parse_reference(argument, draft_for(argument, args))
                  for side, argument in (("old", args.old), ("new", args.new))}
    schemas = {key: validator_for(reference) for key, reference in references.items()}
    json_documents = all(reference.kind == JSON_SCHEMA_FILE.name for reference in references.values())
    directions = [
        compare(name, schemas[kept], schemas[keeping], json_documents) for name, kept, keeping in DIRECTIONS[args.mode]
    ]
    verdict = overall(directions)
    if args.format == "json":
        report = {"verdict": verdict, "mode": args.mode, "directions": [d.as_json() for d in directions]}
        print(json.dumps(report), file=out)
    else:
        write_text(out, verdict, directions)
    return EXIT_STATUS[verdict]
