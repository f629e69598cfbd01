"""The bounded text of an object, as refusals and renderings quote it. A
tuple (or an instance of a tuple subclass) is one object to print, never a
list of arguments to spread."""

import typing

import pytest

from tarnwick import Validator


def quoting_tuple(items):
    """A tuple the frontend refuses with a quote: it poses as an Annotated
    form, and its class as a marker of a constraint library."""
    cls = type("Marker", (tuple,), {"__origin__": int, "__metadata__": ()})
    cls.__module__ = "annotated_types"
    return cls(items)


def refusal_quotes(value):
    """The refusal messages that start with a quote, over the ways the
    frontend meets `value`: as a spec of its own and as Annotated metadata."""
    quotes = []
    for spec in (value, typing.Annotated[int, value]):
        try:
            Validator(spec)
        except NotImplementedError as error:
            message = str(error)
            if not message.startswith("typing."):
                quotes.append(message)
    return quotes


@pytest.mark.parametrize(
    "items, text",
    [((7,), "(7,)"), ((1, 2), "(1, 2)"), (((3,),), "((3,),)")],
)
def test_a_quoted_tuple_prints_whole(items, text):
    quotes = refusal_quotes(quoting_tuple(items))
    assert quotes, "the frontend quoted the tuple nowhere"
    for message in quotes:
        assert message.startswith(text + " is "), message
