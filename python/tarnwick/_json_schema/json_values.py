"""The Python values of JSON documents, as the terms the reader bounds its sets with.

A JSON Schema speaks of JSON documents only, so the sets the reader builds
hold only what ``json.loads`` gives for a document ``is_valid_json`` accepts:
None, bool, int, finite floats, str, lists of such values and dicts with str
keys and such values. ``is_valid_json`` refuses ``NaN``, ``Infinity`` and
numbers past the float range (``1e400``), so no accepted document yields a
NaN or an infinity, and floats are bounded to the finite ones.

The recursive term costs a walk of every value under it, so the reader puts
it only where a value would otherwise be unconstrained (a ``true`` schema,
the keys no property names, items no schema covers) or where a complement
(``not``) would reach past JSON values. Everywhere else the scalar kinds and
the list and record shapes already admit JSON values only.
"""

from __future__ import annotations

import sys

import tarnwick._tarnwick as t
from tarnwick._json_schema.checks import Marker
from tarnwick._json_schema.shapes import Refinement

FINITE_FLOAT = Refinement(float, (Marker(ge=-sys.float_info.max), Marker(le=sys.float_info.max)))
JSON_VALUE = t.recursive(lambda value: t.union(None, bool, int, FINITE_FLOAT, str, list[value], {str: value}))
JSON_KINDS = (None, bool, t.intersection(int, t.complement(bool)), FINITE_FLOAT, str, t.Validator(list[JSON_VALUE]), t.Validator({str: JSON_VALUE}))


def json_kinds_within(outside):
    """The JSON values in `outside` (a complement, say), kind by kind: a kind `outside` holds
    whole stays as it is, one it provably shares nothing with drops out, and the others are
    met with it. The relation methods then see the kinds a `not` leaves, which they cannot
    take apart from a meet with JSON_VALUE."""
    kinds = []
    for kind in JSON_KINDS:
        part = t.Validator(kind)
        if part.is_subtype_of(outside):
            kinds.append(kind)
            continue
        met = t.intersection(part, outside)
        if not met.is_empty():
            kinds.append(met)
    return t.union(*kinds) if len(kinds) > 1 else kinds[0] if kinds else t.nothing
