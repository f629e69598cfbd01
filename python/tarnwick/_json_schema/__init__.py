"""Validators from JSON Schema documents (drafts 4, 6, 7, 2019-09 and 2020-12).

The reader turns a JSON Schema into the same schema terms the annotation
frontend builds, so the validator it returns checks Python values and JSON
text, explains failures and takes part in relations like any other.
"""

from __future__ import annotations

import json
import os

import tarnwick._tarnwick as t
from tarnwick._json_schema.compiler import validator_at
from tarnwick._json_schema.explain import Explainer
from tarnwick._json_schema.drafts import DRAFTS, declared_draft, draft_named
from tarnwick._json_schema.resources import Resources

__all__ = ["from_json_schema", "json_schema_file"]


def parsed(document: object, what: str) -> object:
    if isinstance(document, (str, bytes, bytearray)):
        try:
            return json.loads(document)
        except ValueError as error:
            raise ValueError(f"{what} is not JSON text: {error}") from None
    if not isinstance(document, (dict, bool)):
        raise TypeError(f"{what} must be a dict, a bool or JSON text, not {type(document).__name__}")
    return document


def from_json_schema(schema, /, *, draft=None, registry=None, formats=False):
    """Build a ``Validator`` from a JSON Schema document.

    ``schema`` is a parsed document (a ``dict`` or ``bool``) or its JSON text
    (``str``/``bytes``). ``draft`` (``"4"``, ``"6"``, ``"7"``, ``"2019-09"``,
    ``"2020-12"``) chooses the draft; without it the document's ``$schema``
    does, and 2020-12 when neither says. ``$dynamicRef`` and
    ``$recursiveRef`` follow the resources the path to them enters: a
    definition reached under different bindings is built once per binding. ``registry`` maps the URIs of other
    documents that ``$ref`` may name to those documents. With
    ``formats=True``, ``format`` asserts date, date-time, time, email, ipv4,
    ipv6, uuid and uri; otherwise it is an annotation, as are title,
    description, default, examples and the other annotation keywords.

    The validator's ``is_valid_json`` accepts exactly the documents a
    conforming JSON Schema validator accepts, and ``is_valid`` exactly the
    values ``json.loads`` gives for them: its set holds JSON values only
    (None, bool, int, finite floats, str, lists of them and dicts with str
    keys), so ``{}`` and ``not`` reject bytes, tuples, sets, non-str keys, NaN
    and the infinities, and the relation methods answer about JSON values.
    Numbers compare by value (``integer`` admits ``1.0``; ``enum: [1]`` admits
    ``1.0`` but not ``true``).

    Refused with ``NotImplementedError`` naming the keyword and its JSON
    pointer, since nothing is approximated: ``$ref`` to a document not given
    in ``registry`` (meta-schemas included);
    ``unevaluatedProperties``/``unevaluatedItems`` whose neighbouring
    applicators (``anyOf``, ``oneOf``, ``if``, ...) combine in more than 64
    ways; an unknown ``$schema`` (its vocabularies may differ); and patterns using
    ECMA-262 features the engine lacks (look-around, back-references) or a
    Unicode property it does not know. A schema that is not valid (a keyword
    holding a value of the wrong type, a pattern that does not parse, a
    ``$ref`` that names nothing in its document) raises ``ValueError`` with
    its pointer; so does a ``$ref`` cycle that passes through no property or
    item, and subschemas nested more than 100 deep. Keywords that ``type``
    rules out (``minLength`` beside ``"type": "integer"``) are not read, so a
    fault inside them goes unreported.

    Errors (``validate``, ``validate_json``, ``ensure``, ``load``) are worded
    in the document's terms: each item of ``errors`` also carries
    ``pointer`` (the JSON pointer of the value it is about), ``keyword`` (the
    keyword that failed) and ``schema_pointer`` (that keyword's pointer in the
    schema, where ``$ref`` leads), its message is located by the pointer and
    its ``expected`` names the keyword (``minLength 3 (length >= 3)``).

    ``patternProperties``, ``propertyNames``, ``uniqueItems``,
    ``minContains``/``maxContains``, a fractional ``multipleOf`` and asserted
    formats are checked by predicates. The relation methods compare two such
    checks of the same keyword (``patternProperties``, ``propertyNames``, a
    fractional ``multipleOf``) by their subschemas and treat the others as
    undecided, so the answers stay sound; the same keyword text at the same
    place, without a reference inside, is one check on both sides.
    """
    schema = parsed(schema, "the schema")
    declared = declared_draft(schema, "")
    chosen = draft_named(draft) if draft is not None else declared or DRAFTS["2020-12"]
    resources = Resources(registry={uri: parsed(document, f"registry[{uri!r}]")
                                    for uri, document in (registry or {}).items()})
    root = resources.add_document(schema, "", chosen, forced=draft is not None)
    validator = validator_at(resources, bool(formats), root)
    return validator._explained_by(Explainer(resources, root, bool(formats), validator))

def json_schema_file(source, /, *, draft=None, formats=False):
    """The validator of a JSON Schema given as a path (``str``/``os.PathLike``
    naming an existing file) or as JSON text; what a command line calls."""
    if isinstance(source, os.PathLike) or isinstance(source, str) and os.path.isfile(source):
        with open(source, "rb") as file:
            source = file.read()
    return from_json_schema(source, draft=draft, formats=formats)
