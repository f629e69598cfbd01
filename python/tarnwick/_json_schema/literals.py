"""enum and const: the values JSON-equal to given ones.

JSON compares numbers by value, so 1 and 1.0 are one value, while true is not
1; a Literal node compares by exact type and ==. A number is therefore listed
in both forms where both exist (an int with its float twin, an integral float
with its int), booleans stay apart from numbers, and arrays and objects become
fixed-length lists and closed records of such literals.
"""

from __future__ import annotations

from typing import Literal

import tarnwick._tarnwick as t
from tarnwick._json_schema.shapes import CLOSED, fixed_list, join, record

EXACT_INTEGERS = 2 ** 53  # every int at most this far from 0 has a float equal to it


def json_literal(value: object):
    """The values JSON-equal to `value`."""
    if isinstance(value, list):
        return fixed_list([json_literal(item) for item in value])
    if isinstance(value, dict):
        return record([(key, json_literal(item), True) for key, item in value.items()], CLOSED)
    return Literal[scalar_forms(value)]


def scalar_forms(value: object) -> tuple:
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return (value,)
    if isinstance(value, int):
        try:
            twin = float(value)
        except OverflowError:
            return (value,)
        return (value, twin) if twin == value else (value,)
    if isinstance(value, float) and value.is_integer():
        return (value, int(value))
    if isinstance(value, (int, float)):
        return (value,)
    raise TypeError(f"{value!r} is not a JSON value")


def literals(values: list):
    """The join of the JSON-equal forms of `values`, scalars in one Literal."""
    scalars, structures = [], []
    for value in values:
        if type(value) is str or value is None or value is True or value is False:
            scalars.append(value)  # the one form scalar_forms gives, without the call
        elif type(value) is int and -EXACT_INTEGERS <= value <= EXACT_INTEGERS:
            scalars.append(value)  # the two forms scalar_forms gives, without the call
            scalars.append(float(value))
        elif isinstance(value, (list, dict)):
            structures.append(json_literal(value))
        else:
            scalars.extend(scalar_forms(value))
    parts = ([Literal[tuple(scalars)]] if scalars else []) + structures
    return join(parts) if parts else t.nothing
