"""SCHEMA arguments: from what the user wrote to a validator, in any process.

A ``SchemaReference`` is the small, picklable form of a SCHEMA argument that
a worker process (of ``--jobs`` or of a cluster) receives and builds its own
validator from; validators themselves are never pickled. Each way of writing
SCHEMA is a ``ReferenceKind`` in ``KINDS``: how to recognise the argument,
what text to carry to the workers (read once, where the command runs), and
how to build the validator from that text. Adding a way of writing SCHEMA is
adding one kind to that tuple. A JSON Schema file's draft (``--draft``) is
carried with its reference.
"""

from __future__ import annotations

import argparse
import importlib
import os
import sys
from contextlib import contextmanager
from dataclasses import dataclass
from typing import Callable, Iterator

from tarnwick import Validator
from tarnwick.cli.usage import UsageError


@dataclass(frozen=True)
class ReferenceKind:
    name: str
    recognises: Callable[[str], bool]  # whether a SCHEMA argument is written this way
    read: Callable[[str], str]  # the argument to the text carried to workers
    build: Callable[[str, str | None], Validator]  # that text and a draft to a validator; raises UsageError
    reads_drafts: bool = False  # whether --draft means something for this kind


@dataclass(frozen=True)
class SchemaReference:
    kind: str  # the name of a ReferenceKind
    text: str  # what that kind builds from: "module:attribute", or a schema file's content
    label: str  # the argument as the user wrote it, for messages
    draft: str | None = None  # the JSON Schema draft asked for with --draft


@contextmanager
def failures_as_usage_errors(what: str) -> Iterator[None]:
    """Whatever the user's code raises inside (``SystemExit`` too) is a usage error saying ``what`` failed.

    The schema module runs arbitrary code while it is imported, read or
    built; any failure there means there is no schema to check with. Only an
    interrupt from the keyboard goes on as itself.
    """
    try:
        yield
    except (KeyboardInterrupt, UsageError):
        raise
    except BaseException as error:
        raise UsageError(f"{what}: {type(error).__name__}: {error}") from None


_MISSING = object()


def import_attribute(text: str, draft: str | None = None) -> Validator:
    """The validator named by ``module:attribute`` (the attribute may be dotted)."""
    module_name, colon, attribute = text.partition(":")
    if not colon or not module_name or not attribute:
        raise UsageError(f"schema reference {text!r} must be written module:attribute")
    if os.getcwd() not in sys.path:
        sys.path.insert(0, os.getcwd())
    with failures_as_usage_errors(f"cannot import module {module_name!r}"):
        target = importlib.import_module(module_name)
    for part in attribute.split("."):
        with failures_as_usage_errors(f"cannot read {text}"):  # a module __getattr__ or a property
            target = getattr(target, part, _MISSING)
        if target is _MISSING:
            raise UsageError(f"{module_name!r} has no attribute {attribute!r}")
    with failures_as_usage_errors(f"{text} is not a schema"):
        return target if isinstance(target, Validator) else Validator(target)


MODULE_ATTRIBUTE = ReferenceKind("module:attribute", lambda argument: True, lambda argument: argument, import_attribute)


def read_schema_file(path: str) -> str:
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except (OSError, UnicodeDecodeError) as error:
        raise UsageError(f"cannot read schema file {path!r}: {error}") from None


def json_schema_validator(text: str, draft: str | None = None) -> Validator:
    """The validator of a JSON Schema document given as its JSON text."""
    from tarnwick import from_json_schema

    with failures_as_usage_errors("not a JSON Schema document"):
        return from_json_schema(text, draft=draft)


JSON_SCHEMA_FILE = ReferenceKind(
    "JSON Schema file",
    lambda argument: argument.lower().endswith(".json") and (":" not in argument or os.path.isfile(argument)),
    read_schema_file,
    json_schema_validator,
    reads_drafts=True,
)

# The first kind that recognises an argument reads it.
KINDS: tuple[ReferenceKind, ...] = (JSON_SCHEMA_FILE, MODULE_ATTRIBUTE)


DRAFTS = ("4", "6", "7", "2019-09", "2020-12")


def add_draft_argument(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--draft", choices=DRAFTS, help="the draft of a JSON Schema file that names none "
                        "with $schema (default: 2020-12)")


def kind_of(argument: str) -> ReferenceKind:
    return next(kind for kind in KINDS if kind.recognises(argument))


def parse_reference(argument: str, draft: str | None = None) -> SchemaReference:
    """The reference a SCHEMA argument stands for; reads any file it names."""
    kind = kind_of(argument)
    if draft is not None and not kind.reads_drafts:
        raise UsageError(f"--draft applies to a JSON Schema file, not to {argument}")
    return SchemaReference(kind.name, kind.read(argument), argument, draft)


def build_validator(reference: SchemaReference) -> Validator:
    """A new validator for ``reference``; raises UsageError."""
    kind = next(kind for kind in KINDS if kind.name == reference.kind)
    return kind.build(reference.text, reference.draft)


_built: dict[SchemaReference, Validator | UsageError] = {}


def validator_for(reference: SchemaReference) -> Validator:
    """The validator for ``reference``, built once per process (a failure too)."""
    if reference not in _built:
        try:
            _built[reference] = build_validator(reference)
        except UsageError as error:
            _built[reference] = error
    found = _built[reference]
    if isinstance(found, UsageError):
        raise found
    return found
