"""JSON documents of three shapes, generated with a fixed seed: float-heavy
(polygons as arrays of [longitude, latitude] pairs), text-heavy (posts with
long Unicode texts, half of them written with \\u escapes, quotes, line breaks
and backslashes) and key-heavy (a catalogue of many small objects with
integer fields). Each is checked with is_valid_json against orjson.loads and
with validate_json against msgspec decoding into the equivalent TypedDict."""

import msgspec
import orjson
from _shapes import (CATALOGUE_SPEC, COORDINATES_SPEC, TIMELINE_SPEC, Catalogue, FeatureCollection, Timeline,
                     catalogue_document, coordinates_document, timeline_document)
from _workload import Workload

import tarnwick as t

DOCUMENTS = [
    ("float-heavy coordinates", coordinates_document(60_000), COORDINATES_SPEC, FeatureCollection),
    ("text-heavy timeline", timeline_document(1_000), TIMELINE_SPEC, Timeline),
    ("key-heavy catalogue", catalogue_document(3_000), CATALOGUE_SPEC, Catalogue),
]


def workloads_of(title, data, spec, typed_dict):
    validator = t.Validator(spec)
    decoder = msgspec.json.Decoder(typed_dict)
    assert validator.is_valid_json(data) and validator.load(data) == decoder.decode(data) == orjson.loads(data)
    size = f"{len(data) / 1e6:.2f} MB"
    return [
        Workload(f"{title} ({size}), is_valid_json", lambda: validator.is_valid_json(data),
                 {"orjson.loads": lambda: orjson.loads(data)}),
        Workload(f"{title} ({size}), validate_json", lambda: validator.validate_json(data),
                 {"msgspec decode(TypedDict)": lambda: decoder.decode(data)}),
    ]


WORKLOADS = [workload for document in DOCUMENTS for workload in workloads_of(*document)]
