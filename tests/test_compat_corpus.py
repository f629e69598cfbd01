"""The JSON Schema pair corpus: tarnwick's answers about JSON documents are never
wrong, every witness is a checked JSON document, and the corpus itself is
checked against an independent JSON Schema validator."""

import json

import jsonschema
import pytest
from schema_pairs import PAIRS

import tarnwick


@pytest.mark.parametrize("pair", PAIRS, ids=[p.name for p in PAIRS])
def test_pair(pair):
    if not pair.subset:  # the corpus's own claim, checked independently
        assert jsonschema.Draft202012Validator(pair.a).is_valid(pair.shows)
        assert not jsonschema.Draft202012Validator(pair.b).is_valid(pair.shows)
    a, b = tarnwick.from_json_schema(pair.a), tarnwick.from_json_schema(pair.b)
    relation = a.relation_to(b)
    witness = a.counterexample_json(b)
    if pair.subset:
        assert relation != "not_subset" or witness is None  # a Python-only difference at most
        assert witness is None
    else:
        assert relation != "subset"
    if witness is not None:
        document = json.loads(witness)
        assert jsonschema.Draft202012Validator(pair.a).is_valid(document)
        assert not jsonschema.Draft202012Validator(pair.b).is_valid(document)
